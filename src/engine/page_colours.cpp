// Whether an input page paints in CMYK, for the callers that render a page in the colour
// space it was made in.
#include "engine/engine_state.h"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <set>

namespace engine {

namespace {

// A content stream sets a CMYK colour with the k or K operator.
bool content_sets_cmyk(QPDFObjectHandle stream)
{
    const auto data = stream.getStreamData(qpdf_dl_generalized);
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    auto input = std::make_shared<BufferInputSource>("content", &*data);
    for (;;) {
        const QPDFTokenizer::Token token = tokenizer.readToken(input, "content", true);
        if (token.getType() == QPDFTokenizer::tt_eof || token.getType() == QPDFTokenizer::tt_bad)
            return false;
        if (token.getType() == QPDFTokenizer::tt_word && (token.getValue() == "k" || token.getValue() == "K"))
            return true;
    }
}

// Looks through what a page's resources reach (colour spaces, images, forms and their
// contents, shadings, patterns) for a CMYK space or a CMYK colour.
bool reaches_cmyk(QPDFObjectHandle obj, std::set<QPDFObjGen>& seen)
{
    if (obj.isIndirect() && !seen.insert(obj.getObjGen()).second)
        return false;
    if (obj.isName())
        return obj.getName() == "/DeviceCMYK" || obj.getName() == "/CMYK";
    if (obj.isArray()) {
        // [/ICCBased stream]: four components are CMYK.
        if (obj.getArrayNItems() == 2 && obj.getArrayItem(0).isNameAndEquals("/ICCBased")) {
            QPDFObjectHandle n = obj.getArrayItem(1).isStream() ? obj.getArrayItem(1).getDict().getKey("/N")
                                                                : QPDFObjectHandle();
            if (n.isInteger() && n.getIntValue() == 4)
                return true;
        }
        for (auto& item : obj.aitems())
            if (reaches_cmyk(item, seen))
                return true;
        return false;
    }
    if (obj.isStream()) {
        QPDFObjectHandle dict = obj.getDict();
        if (dict.getKey("/Subtype").isNameAndEquals("/Form") && content_sets_cmyk(obj))
            return true;
        return reaches_cmyk(dict, seen);
    }
    if (obj.isDictionary()) {
        for (auto& [key, value] : obj.ditems())
            if (key != "/Parent" && key != "/Metadata" && reaches_cmyk(value, seen))
                return true;
    }
    return false;
}

} // namespace

bool pdf_engine::in_page_uses_cmyk(int page) const
{
    auto& st = *state_;
    const QPDFPageObjectHelper* p = st.input_page(page, "in_page_uses_cmyk");
    if (!p)
        return false;
    return detail::guarded(st, "in_page_uses_cmyk", false, [&] {
        auto& helper = const_cast<QPDFPageObjectHelper&>(*p);
        for (QPDFObjectHandle& stream : helper.getPageContents())
            if (content_sets_cmyk(stream))
                return true;
        std::set<QPDFObjGen> seen;
        return reaches_cmyk(helper.getAttribute("/Resources", false), seen);
    });
}

} // namespace engine
