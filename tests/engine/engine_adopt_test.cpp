// An output made of its input's own document (adopt_import_file): the same pages, boxes,
// content, renders and document data as when the pages are copied into a new document;
// nothing of a page left out is written; protected files, files with form fields and
// inputs something else holds are copied as before.
#include "engine_fixtures.h"
#include "engine/engine_state.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>

namespace {

namespace fs = std::filesystem;

// Makes a new direct array at each call, so no two pages built here share a box object.
QPDFObjectHandle box(double l, double b, double r, double t)
{
    return QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(l, b, r, t));
}

// A destination at left 10, top 300 with the zoom left as it is (null). `page` must be an indirect
// object: the array then holds a reference to it, and page_of finds the page again by that
// object's number.
QPDFObjectHandle dest(QPDFObjectHandle page)
{
    return QPDFObjectHandle::newArray(
        {page, QPDFObjectHandle::newName("/XYZ"), QPDFObjectHandle::newReal(10, 2), QPDFObjectHandle::newReal(300, 2),
         QPDFObjectHandle::newNull()});
}

// Four pages under two intermediate page-tree nodes: the media box and the resources are
// inherited from the root, the crop box from the first node and a quarter turn from the
// second. Page k draws a square at 20k and says "% page k". Page 2 has a trim box, page 1
// a link to page 3 and page 4 one to page 2, a note on page 3 names page 4 as its page;
// outlines point at pages 3 and 2, the named destination "four" at page 4; page labels,
// Info, XMP, an output intent, a file identifier and version 1.7.
fs::path make_input(const fs::path& file, bool form_field = false)
{
    // The links, outlines and names refer to pages, so all four pages are made first and the
    // references are added afterwards.
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle root = pdf.getRoot();
    QPDFObjectHandle tree = root.getKey("/Pages");
    tree.replaceKey("/MediaBox", box(0, 0, 300, 400));
    tree.replaceKey("/Resources",
                    QPDFObjectHandle::parse("<< /ExtGState << /G1 << /Type /ExtGState /LW 2 >> >> >>"));
    std::vector<QPDFObjectHandle> nodes, pages;
    for (int n = 0; n < 2; ++n) {
        // The count is written ahead of the kids; it becomes true when the loop below has hung two
        // pages on each node.
        QPDFObjectHandle node = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages /Kids [] /Count 2 >>"));
        node.replaceKey("/Parent", tree);
        nodes.push_back(node);
    }
    // The nodes differ on purpose: pages 1 and 2 get a crop box and no turn, pages 3 and 4 a turn
    // and no crop box. Losing an inherited value when a page leaves its node shows up in what is
    // read back.
    nodes[0].replaceKey("/CropBox", box(5, 5, 295, 395));
    nodes[1].replaceKey("/Rotate", QPDFObjectHandle::newInteger(90));
    for (int k = 1; k <= 4; ++k) {
        QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page >>"));
        const std::string x = std::to_string(20 * k);
        // /G1 is found only through the resources inherited from the root. The text after % is a
        // PDF comment: it draws nothing, but marks the stream so that read() can tell whose
        // content a file holds.
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, "/G1 gs 0 0 1 rg " + x + " 40 30 30 re f % page " +
                                                                           std::to_string(k) + "\n"));
        // Integer division puts pages 1 and 2 under node 0, and pages 3 and 4 under node 1.
        QPDFObjectHandle node = nodes[std::size_t(k - 1) / 2];
        page.replaceKey("/Parent", node);
        node.getKey("/Kids").appendItem(page);
        pages.push_back(page);
    }
    tree.replaceKey("/Kids", QPDFObjectHandle::newArray(nodes));
    tree.replaceKey("/Count", QPDFObjectHandle::newInteger(4));
    pages[1].replaceKey("/TrimBox", box(20, 20, 280, 380));
    // Sets /Annots anew rather than adding to it, so a second call for the same page would drop
    // the first link.
    const auto link = [&](QPDFObjectHandle on, QPDFObjectHandle to) {
        QPDFObjectHandle a = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Rect [20 20 60 60] /Border [0 0 0] >>"));
        a.replaceKey("/Dest", dest(to));
        a.replaceKey("/P", on);
        on.replaceKey("/Annots", QPDFObjectHandle::newArray({a}));
    };
    link(pages[0], pages[2]);
    link(pages[3], pages[1]);
    // A note on page 3 whose page entry names page 4.
    QPDFObjectHandle note = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Text /Rect [100 100 120 120] /Contents (note) >>"));
    // A stray reference out of page 3. When page 3 is taken and page 4 left out, following /P
    // blindly would bring page 4 and its content into the output.
    note.replaceKey("/P", pages[3]);
    pages[2].replaceKey("/Annots", QPDFObjectHandle::newArray({note}));
    QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines /Count 2 >>"));
    QPDFObjectHandle three = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Title (Three) >>"));
    QPDFObjectHandle two = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Title (Two) >>"));
    three.replaceKey("/Dest", dest(pages[2]));
    two.replaceKey("/Dest", dest(pages[1]));
    // The loop works on copies of the handles, but a copied handle refers to the same PDF object,
    // so `three` and `two` themselves get their parent.
    for (QPDFObjectHandle item : {three, two})
        item.replaceKey("/Parent", outlines);
    three.replaceKey("/Next", two);
    two.replaceKey("/Prev", three);
    outlines.replaceKey("/First", three);
    outlines.replaceKey("/Last", two);
    root.replaceKey("/Outlines", outlines);
    QPDFObjectHandle names = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    // A name tree's leaf is a flat array of key and value in turn; read() walks it two items at a
    // time.
    names.replaceKey("/Names", QPDFObjectHandle::newArray({QPDFObjectHandle::newString("four"), dest(pages[3])}));
    root.replaceKey("/Names", QPDFObjectHandle::parse("<< >>"));
    root.getKey("/Names").replaceKey("/Dests", names);
    root.replaceKey("/PageLabels", QPDFObjectHandle::parse("<< /Nums [0 << /S /r >>] >>"));
    root.replaceKey("/OutputIntents",
                    QPDFObjectHandle::parse("[<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (FOGRA39) >>]"));
    root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
    QPDFObjectHandle xmp = QPDFObjectHandle::newStream(&pdf, "<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>"
                                                             "<?xpacket end=\"w\"?>");
    xmp.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    xmp.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
    root.replaceKey("/Metadata", xmp);
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Title (Own pages) >>")));
    if (form_field) {
        // Field and widget are one dictionary here, reached both from the page's annotations and
        // from /AcroForm.
        QPDFObjectHandle field = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (value) /Rect [100 100 200 120] >>"));
        field.replaceKey("/P", pages[0]);
        // Appending relies on page 1 having an /Annots array already, which the link to page 3
        // gave it.
        pages[0].getKey("/Annots").appendItem(field);
        root.replaceKey("/AcroForm", QPDFObjectHandle::newDictionary());
        root.getKey("/AcroForm").replaceKey("/Fields", QPDFObjectHandle::newArray({field}));
    }
    const std::string name = file.string();
    QPDFWriter w(pdf, name.c_str());
    w.forcePDFVersion("1.7");
    // Gives the input qpdf's fixed identifier, the same on each run, for the output's own
    // identifier to be compared with.
    w.setStaticID(true);
    w.write();
    return file;
}

// What a reader sees of a written file, to compare two outputs by.
struct reading {
    std::string header;
    std::string first_id;
    std::vector<std::string> pages;      // per page: boxes, turn, content, links
    std::vector<std::string> document;   // catalog keys, Info, outlines, named destinations
    std::set<std::string> page_comments; // "% page k" found in any stream
};

// The dictionary's entry, or an empty dictionary when there is none.
QPDFObjectHandle dict_at(QPDFObjectHandle dict, const char* key)
{
    // Handing back an empty dictionary lets lookups be chained through missing levels without a
    // check at each. That dictionary belongs to no file, so anything written to it would be lost.
    QPDFObjectHandle v = dict.isDictionary() ? dict.getKey(key) : QPDFObjectHandle::newNull();
    return v.isNull() ? QPDFObjectHandle::newDictionary() : v;
}

// Gives the destination as the page's place in the file and the kind of view: the link to the
// third page reads "3 /XYZ". "none" means there is no destination array, "missing" that it names
// an object which is not one of the file's pages.
std::string page_of(QPDFObjectHandle dest, const std::vector<QPDFPageObjectHelper>& pages)
{
    // A destination may be wrapped in a dictionary, with the array under /D.
    if (dest.isDictionary())
        dest = dest.getKey("/D");
    if (!dest.isArray() || dest.getArrayNItems() < 1)
        return "none";
    // Object numbers differ between two outputs, so they serve only to find the page within one
    // file; it is the position that gets compared.
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].getObjectHandle().getObjGen() == dest.getArrayItem(0).getObjGen())
            return std::to_string(i + 1) + " " + dest.getArrayItem(1).unparse();
    return "missing";
}

reading read(const fs::path& file)
{
    reading r;
    std::ifstream in(file, std::ios::binary);
    r.header.resize(8);
    in.read(r.header.data(), 8);
    QPDF pdf;
    pdf.processFile(file.string().c_str());
    QPDFObjectHandle id = pdf.getTrailer().getKey("/ID");
    // The first of the two identifiers, or an empty string when the file has none.
    r.first_id = id.isArray() ? id.getArrayItem(0).getStringValue() : std::string();
    const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        QPDFPageObjectHelper page = pages[i];
        std::string text;
        // getAttribute also looks up the page tree, so an output may keep a value inherited or
        // write it on the page and still read the same. unparseResolved gives the value itself
        // instead of a reference, whose number would differ between outputs.
        for (const char* key : {"/MediaBox", "/CropBox", "/TrimBox", "/BleedBox", "/ArtBox", "/Rotate"})
            text += std::string(key) + "=" + page.getAttribute(key, false).unparseResolved() + " ";
        text += "content=" + engine_test::page_content(file, int(i) + 1);
        // Covers annotations of other kinds too: the note on page 3 has no /Dest and adds " link
        // to none", so losing it also shows as a difference.
        for (auto& annot : page.getAnnotations())
            text += " link to " + page_of(annot.getObjectHandle().getKey("/Dest"), pages);
        // The line width 2 is reached only if the page still finds its resources; if they were
        // lost the text would read "gs=null".
        QPDFObjectHandle states = dict_at(page.getAttribute("/Resources", false), "/ExtGState");
        text += " gs=" + dict_at(states, "/G1").getKey("/LW").unparse();
        r.pages.push_back(text);
    }
    QPDFObjectHandle root = pdf.getRoot();
    // getKeys returns a sorted set, so the order in which the catalog was written does not count.
    for (const auto& key : root.getKeys())
        r.document.push_back("catalog " + key);
    r.document.push_back("info " + pdf.getTrailer().getKey("/Info").getKey("/Title").unparse());
    r.document.push_back("intent " + root.getKey("/OutputIntents").getArrayItem(0).getKey("/OutputConditionIdentifier").unparse());
    // Follows /Next until it is no dictionary. With no outlines dict_at starts the loop on an
    // empty dictionary, which leaves a single entry, "outline null at none".
    for (QPDFObjectHandle item = dict_at(dict_at(root, "/Outlines"), "/First"); item.isDictionary();
         item = item.getKey("/Next"))
        r.document.push_back("outline " + item.getKey("/Title").unparse() + " at " + page_of(item.getKey("/Dest"), pages));
    QPDFObjectHandle named = dict_at(dict_at(dict_at(root, "/Names"), "/Dests"), "/Names");
    // Key and destination alternate, hence the step of two; a file without named destinations
    // gives null here and the loop does not run.
    for (int i = 0; named.isArray() && i + 1 < named.getArrayNItems(); i += 2)
        r.document.push_back("name " + named.getArrayItem(i).unparse() + " at " + page_of(named.getArrayItem(i + 1), pages));
    // Goes through the objects of the file, not just those its pages lead to. A left-out page's
    // content would be found here even if nothing in the page tree named it.
    for (auto& obj : pdf.getAllObjects()) {
        if (!obj.isStream())
            continue;
        // Content streams may be written compressed; the text can be searched for only after
        // decoding.
        const auto data = obj.getStreamData(qpdf_dl_generalized);
        const std::string text(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        // "% page " and one digit make the 8 characters kept, so page numbers must stay below 10.
        // As a set, a page placed twice counts once.
        for (std::size_t at = text.find("% page "); at != std::string::npos; at = text.find("% page ", at + 1))
            r.page_comments.insert(text.substr(at, 8));
    }
    return r;
}

using steps = std::function<void(engine::pdf_engine&)>;

// Runs `make` on a new output from `input`, adopting the input's document first when
// `adopt`; the output is written to `out`. Returns whether it was adopted.
bool make_output(const fs::path& input, const fs::path& out, bool adopt, const steps& make)
{
    // The order matters: the input is opened first, the output created next, and adoption asked
    // for before `make` puts anything into the output, since an output that holds something
    // already is refused it.
    engine::pdf_engine pdf;
    EXPECT_GE(pdf.open_import_file(input), 0);
    EXPECT_TRUE(pdf.create_document(out));
    pdf.keep_input_pages();
    // When `adopt` is false the short circuit skips the call, and the same steps then run by
    // copying.
    const bool adopted = adopt && pdf.adopt_import_file();
    make(pdf);
    EXPECT_TRUE(pdf.close_document()) << pdf.last_error();
    // The count is read from the written file, so it can be compared only after the close, and
    // with the engine's own count only before free_document.
    EXPECT_EQ(pdf.read_back_page_count(out), pdf.page_count());
    pdf.free_document();
    return adopted;
}

const engine::rect blank_box{0, 0, 300, 400};

// `make` runs twice for a case, on a copying and on an adopting output, so it must not depend on
// which of the two it gets.
struct order_case {
    const char* name;
    steps make;
    std::set<std::string> comments; // the pages whose content the output holds
};

const std::vector<order_case>& order_cases()
{
    static const std::vector<order_case> cases = {
        {"every page turned a quarter",
         [](engine::pdf_engine& pdf) {
             pdf.import_file_pages(1);
             for (int i = 1; i <= 4; ++i) {
                 // The turn is added to the page's own: pages 1 and 2 go from 0 to 90, pages 3 and
                 // 4 from 90 to 180. It is read before the edit because in an adopted document the
                 // input page and the output page are the same, and would read as changed
                 // afterwards.
                 const int turn = pdf.in_rotation(i) + 90;
                 pdf.edit_page(i);
                 pdf.set_page_rotation(turn);
                 pdf.end_page();
             }
         },
         {"% page 1", "% page 2", "% page 3", "% page 4"}},
        {"reversed",
         [](engine::pdf_engine& pdf) {
             // Without a position the page goes to the end, so input page 4 becomes output page 1.
             // The links, outlines and the name must come out with the new places.
             for (int p = 4; p >= 1; --p)
                 pdf.import_file_page(p);
         },
         {"% page 1", "% page 2", "% page 3", "% page 4"}},
        {"pages chosen, one of them twice, two left out",
         [](engine::pdf_engine& pdf) {
             // Page 3 fills two places in the output. Pages 2 and 4 stay out although the
             // outlines, the named destination and the note on page 3 refer to them, and their
             // content must not be written on that account.
             for (int p : {3, 1, 3})
                 pdf.import_file_page(p);
         },
         {"% page 1", "% page 3"}},
        {"blanks before, between and after",
         [](engine::pdf_engine& pdf) {
             pdf.append_blank_pages(2, blank_box);
             // The output becomes blank, 1, 2, 3, 4, blank, then page 4 again and a last blank:
             // eight pages, with input page 4 used twice.
             pdf.import_file_pages(2); // between the two blanks
             pdf.import_file_page(4);
             pdf.append_blank_pages(1, blank_box);
         },
         {"% page 1", "% page 2", "% page 3", "% page 4"}},
    };
    return cases;
}

} // namespace

TEST(EngineAdopt, TheInputsOwnPagesGiveTheOutputACopyGives)
{
    vexa_test::temp_dir dir;
    const fs::path input = make_input(dir / "in.pdf");
    const std::string input_id = read(input).first_id;
    for (const order_case& c : order_cases()) {
        SCOPED_TRACE(c.name);
        const fs::path copied = dir / "copied.pdf", own = dir / "own.pdf";
        // The copied output is made first and is the measure for the other; both file names are
        // used again by the next case.
        ASSERT_FALSE(make_output(input, copied, false, c.make));
        ASSERT_TRUE(make_output(input, own, true, c.make)) << "the input's own document is the output";
        EXPECT_TRUE(engine_test::qpdf_check(own).ok) << engine_test::qpdf_check(own).output;
        const reading a = read(copied), b = read(own);
        EXPECT_EQ(b.header, a.header);
        ASSERT_EQ(b.pages.size(), a.pages.size());
        for (std::size_t i = 0; i < a.pages.size(); ++i)
            EXPECT_EQ(b.pages[i], a.pages[i]) << "page " << i + 1;
        EXPECT_EQ(b.document, a.document);
        // The expected set is checked against the copy as well, so it is not taken from the
        // adopted output alone.
        EXPECT_EQ(a.page_comments, c.comments);
        EXPECT_EQ(b.page_comments, c.comments) << "nothing of a page left out is written";
        EXPECT_NE(b.first_id, input_id) << "the output has an identifier of its own";
        for (int p = 1; p <= int(a.pages.size()); ++p) {
            const engine_test::image x = engine_test::render(copied, p), y = engine_test::render(own, p);
            // Two failed renders would both be empty and compare equal, so an empty image has to
            // stop the test first.
            ASSERT_FALSE(x.rgb.empty());
            EXPECT_EQ(x.rgb, y.rgb) << "page " << p << " renders the same";
        }
    }
}

TEST(EngineAdopt, TheInputGoesWithItsOutputAndItsFileIsNotTouched)
{
    vexa_test::temp_dir dir;
    const fs::path input = make_input(dir / "in.pdf");
    std::ifstream before_in(input, std::ios::binary);
    // The whole file is kept in memory and compared byte for byte at the end: adopting changes the
    // document as loaded, while the input on disk stays as it was.
    const std::string before((std::istreambuf_iterator<char>(before_in)), {});
    engine::pdf_engine pdf;
    const engine::import_id id = pdf.open_import_file(input);
    ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
    ASSERT_TRUE(pdf.adopt_import_file());
    EXPECT_FALSE(pdf.adopt_import_file()) << "once";
    EXPECT_LT(pdf.import_page(1), 0) << "no template of the pages the output holds";
    ASSERT_EQ(pdf.import_file_pages(1), 4);
    ASSERT_TRUE(pdf.close_document());
    pdf.free_document();
    // After free_document the id no longer opens anything; unlike a copied input, an adopted one
    // does not outlive the output.
    EXPECT_FALSE(pdf.reopen_import_file(id)) << "the input was closed with its output";
    std::ifstream after_in(input, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after_in)), {}), before);
}

TEST(EngineAdopt, ProtectedFilesFormFieldsAndInputsInUseAreCopied)
{
    vexa_test::temp_dir dir;
    const fs::path plain = make_input(dir / "plain.pdf");
    const fs::path form = make_input(dir / "form.pdf", true);
    const fs::path locked = dir / "locked.pdf";
    {
        QPDF pdf;
        pdf.processFile(plain.string().c_str());
        const std::string name = locked.string();
        QPDFWriter w(pdf, name.c_str());
        // The user password is empty, so the file opens without being asked for one and yet counts
        // as encrypted, which is what the refusal depends on.
        w.setR6EncryptionParameters("", "owner", true, true, true, true, true, true, qpdf_r3p_full, true);
        w.write();
    }
    // `pages` is the input's four plus what `before` leaves in the output: a copied page, a page
    // with the template or a blank makes it 5, a graphics state adds no page and leaves it at 4.
    struct fallback_case {
        const char* name;
        fs::path input;
        steps before; // what the output holds before the adoption is asked for
        int pages;    // the output's pages
    };
    const std::vector<fallback_case> cases = {
        {"protected", locked, [](engine::pdf_engine&) {}, 4},
        {"form fields", form, [](engine::pdf_engine&) {}, 4},
        {"a page copied already", plain, [](engine::pdf_engine& pdf) { pdf.import_file_page(2); }, 5},
        {"a template made of it",
         plain,
         [](engine::pdf_engine& pdf) {
             pdf.append_page();
             pdf.place_template(pdf.import_page(1), 0, 0, 100, 100);
         },
         5},
        {"a blank page first", plain, [](engine::pdf_engine& pdf) { pdf.append_blank_pages(1, blank_box); }, 5},
        {"a graphics state made first",
         plain,
         [](engine::pdf_engine& pdf) {
             // The output has no page yet but already holds an object of its own, and that is
             // enough for adoption to be refused.
             engine::ext_gstate half;
             half.fill_alpha = 0.5;
             pdf.create_ext_gstate(half);
         },
         4},
    };
    for (const fallback_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = dir / "out.pdf";
        engine::pdf_engine pdf;
        ASSERT_GE(pdf.open_import_file(c.input), 0) << pdf.last_error();
        ASSERT_TRUE(pdf.create_document(out));
        pdf.keep_input_pages();
        c.before(pdf);
        // Each case has an engine of its own, so the refusal comes from this input or this
        // `before` step and not from an earlier case.
        EXPECT_FALSE(pdf.adopt_import_file());
        EXPECT_EQ(pdf.last_error(), "") << "a refusal is no failure";
        // The position follows from the count: with 4 pages the import starts at 1, with 5 it
        // starts at 2, behind the page that is there already.
        ASSERT_EQ(pdf.import_file_pages(c.pages - 3), 4) << pdf.last_error();
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
        EXPECT_EQ(pdf.read_back_page_count(out), c.pages);
        EXPECT_TRUE(engine_test::qpdf_check(out).ok) << engine_test::qpdf_check(out).output;
        QPDF written;
        written.processFile(out.string().c_str());
        // The pages were copied into a new document, so the input's protection does not come
        // along.
        EXPECT_FALSE(written.isEncrypted());
        EXPECT_EQ(written.getTrailer().getKey("/Info").getKey("/Title").unparse(), "(Own pages)");
        EXPECT_EQ(pdf.in_page_count(), 4) << "the input stays open as it was";
    }
}

// What an input page inherits is looked up once while the input is only read; once the
// output is the input's own document its pages change, and they read as they are then.
TEST(EngineAdopt, AnInputPageReadsAsItIsNowOnceTheOutputHoldsIt)
{
    using corners = std::optional<std::array<double, 4>>;
    // Turns the box into an optional array, which compares corner by corner and keeps "no box"
    // apart from a box of zeros.
    const auto box_of = [](std::optional<engine::rect> r) -> corners {
        if (!r)
            return std::nullopt;
        return std::array<double, 4>{r->left, r->bottom, r->right, r->top};
    };
    vexa_test::temp_dir dir;
    const fs::path input = make_input(dir / "in.pdf");
    engine::pdf_engine pdf;
    ASSERT_GE(pdf.open_import_file(input), 0);
    // The second round must give what the first gave. Pages 1 and 3 sit under different nodes, so
    // a value remembered for the wrong node would show: the turn is 90 on page 3 only, the crop
    // box is there on page 1 only.
    for (int read = 0; read < 2; ++read) { // looked up, then as looked up before
        EXPECT_EQ(pdf.in_rotation(3), 90);
        EXPECT_EQ(pdf.in_rotation(1), 0);
        EXPECT_EQ(box_of(pdf.in_box(1, engine::box_kind::crop)), (corners{{5, 5, 295, 395}}));
        EXPECT_EQ(box_of(pdf.in_box(3, engine::box_kind::crop)), std::nullopt);
        EXPECT_EQ(box_of(pdf.in_box(4, engine::box_kind::media)), (corners{{0, 0, 300, 400}}));
    }
    ASSERT_TRUE(pdf.create_document(dir / "out.pdf"));
    ASSERT_TRUE(pdf.adopt_import_file());
    ASSERT_EQ(pdf.import_file_pages(1), 4);
    // Importing has put the pages in the output but nothing has been edited yet, so the inherited
    // turn and media box must still read the same.
    EXPECT_EQ(pdf.in_rotation(3), 90);
    EXPECT_EQ(box_of(pdf.in_box(3, engine::box_kind::media)), (corners{{0, 0, 300, 400}}));
    ASSERT_TRUE(pdf.edit_page(3));
    ASSERT_TRUE(pdf.set_page_rotation(180));
    pdf.set_page_width(200);
    ASSERT_TRUE(pdf.end_page());
    // From here the values looked up earlier are out of date. The turn reads 180 instead of 90,
    // and the width 200 replaces 300 while the height stays 400; page 1, which was not edited,
    // keeps its crop box.
    EXPECT_EQ(pdf.in_rotation(3), 180);
    EXPECT_EQ(box_of(pdf.in_box(3, engine::box_kind::media)), (corners{{0, 0, 200, 400}}));
    EXPECT_EQ(box_of(pdf.in_box(1, engine::box_kind::crop)), (corners{{5, 5, 295, 395}}));
    ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
}

namespace {

// Like pages of an input hold the boxes, type and content filter that read the same as the
// page before them once, from the open on; copied into a new document or as the adopted
// input's own pages, each page writes its own, and a box set on one page changes no other.
TEST(EngineAdopt, LikeInputPagesHoldTheirPartsOnceAndEachWritesItsOwn)
{
    vexa_test::temp_dir dir;
    const engine::rect letter{0, 0, 612, 792}, trim{20, 20, 575.28, 821.89}, other{30, 30, 565.28, 811.89};
    // Pages 1 and 2 are alike, page 3 differs in its trim box, page 4 in its media box and in
    // having no trim box, and page 5 has the default media box again.
    std::vector<engine_test::page_spec> spec(5);
    spec[0].trim = spec[1].trim = trim;
    spec[2].trim = other;
    spec[3].media = letter;
    const fs::path input = engine_test::make_pdf(dir / "in.pdf", spec);
    const engine::rect set{40, 40, 555.28, 801.89};
    for (const bool adopt : {false, true}) {
        SCOPED_TRACE(adopt ? "adopted" : "copied");
        engine::pdf_engine pdf;
        const engine::import_id id = pdf.open_import_file(input);
        ASSERT_GE(id, 0) << pdf.last_error();
        // Sharing between pages is a matter of objects in memory and cannot be seen in the values,
        // so the test looks at the engine's own state.
        auto& pages = pdf.state().imports.at(static_cast<std::size_t>(id))->pages;
        const auto part = [&](int page, const char* key) {
            return pages.at(static_cast<std::size_t>(page - 1)).getObjectHandle().getKey(key);
        };
        // True only when both handles refer to one and the same object; two arrays with equal
        // numbers do not count.
        const auto same = [&](int a, int b, const char* key) { return part(a, key).isSameObjectAs(part(b, key)); };
        EXPECT_TRUE(same(1, 2, "/MediaBox") && same(2, 3, "/MediaBox"));
        EXPECT_FALSE(same(3, 4, "/MediaBox"));
        EXPECT_FALSE(same(4, 5, "/MediaBox")) << "like the page before it only";
        EXPECT_TRUE(same(1, 2, "/TrimBox"));
        EXPECT_FALSE(same(2, 3, "/TrimBox"));
        // Each page's type reads like that of the page before, so the sharing runs on from page 1
        // to page 5 without a break.
        EXPECT_TRUE(same(1, 5, "/Type"));
        EXPECT_TRUE(part(1, "/Contents").getDict().getKey("/Filter").isSameObjectAs(
            part(5, "/Contents").getDict().getKey("/Filter")));

        const fs::path out = dir / (adopt ? "adopted.pdf" : "copied.pdf");
        ASSERT_TRUE(pdf.create_document(out));
        if (adopt) {
            ASSERT_TRUE(pdf.adopt_import_file());
        }
        ASSERT_EQ(pdf.import_file_pages(1), 5) << pdf.last_error();
        // Page 2 is the telling one to edit: it shares its media box with pages 1 and 3 and its
        // trim box with page 1, so a change made in the shared array would show on those pages.
        ASSERT_TRUE(pdf.edit_page(2));
        ASSERT_TRUE(pdf.set_page_box(engine::box_kind::trim, set));
        pdf.set_page_width(500);
        ASSERT_TRUE(pdf.end_page());
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
        EXPECT_TRUE(engine_test::qpdf_check(out).ok);

        QPDF q;
        q.processFile(out.string().c_str());
        std::vector<QPDFObjectHandle> written = q.getAllPages();
        ASSERT_EQ(written.size(), 5u);
        const auto corners_of = [](QPDFObjectHandle box) {
            // Stays all zeros when the entry is no array, so a missing media box fails the
            // comparison instead of reading items that are not there.
            std::array<double, 4> c{};
            for (int k = 0; k < 4 && box.isArray(); ++k)
                c[static_cast<std::size_t>(k)] = box.getArrayItem(k).getNumericValue();
            return c;
        };
        const auto of = [](const engine::rect& r) { return std::array<double, 4>{r.left, r.bottom, r.right, r.top}; };
        // What is expected page by page: only the second differs from its spec, with the width 500
        // and the trim box set above; the other pages keep theirs.
        const std::array<engine::rect, 5> media{spec[0].media, engine::rect{0, 0, 500, 841.89}, spec[2].media, letter,
                                                spec[4].media};
        const std::array<std::optional<engine::rect>, 5> trims{trim, set, other, std::nullopt, std::nullopt};
        for (std::size_t i = 0; i < written.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i + 1));
            QPDFObjectHandle box = written[i].getKey("/MediaBox");
            // A direct array is written out inside the page, so no other page of the file can
            // refer to the same box.
            EXPECT_FALSE(box.isIndirect());
            EXPECT_EQ(corners_of(box), of(media[i]));
            QPDFObjectHandle t = written[i].getKey("/TrimBox");
            // Settles first that a trim box is there exactly when one is expected; pages 4 and 5
            // must not have gained one from the pages before them.
            ASSERT_EQ(t.isArray(), trims[i].has_value());
            if (trims[i])
                EXPECT_EQ(corners_of(t), of(*trims[i]));
        }
    }
}

} // namespace
