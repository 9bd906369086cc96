// Names holding "#" come out of a written document as they went in: a resource key
// "/#23Sqt1" must still be the name "#Sqt1" that the copied page contents use, and one an
// input wrote "/#Sqt1" is that name too.
#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "engine_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace {

// The first page of `in` copied whole (select) and placed as a template (n-up), into a new
// document; in the input's own document the first page alone (the other left out) and
// every page (as rotate keeps them). Each output is written twice (the names are escaped
// once each time), must read back cleanly, and is handed to `look` with its first page and
// the resources its content uses (a placed page's are on its form).
void written_each_way(const std::filesystem::path& in,
                      const std::function<void(QPDFObjectHandle page, QPDFObjectHandle resources, bool placed)>& look)
{
    struct way {
        bool as_template, own, every_page;
    };
    const way cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {false, true, true}};
    for (const auto& [as_template, own, every_page] : cases) {
        SCOPED_TRACE(std::string(as_template ? "template" : "copied page") + (own ? ", input's own document" : "") +
                     (every_page ? ", every page" : ""));
        const auto out = in.parent_path() / (as_template ? "placed.pdf" : "copied.pdf");
        engine::pdf_engine pdf;
        ASSERT_TRUE(pdf.create_document(out));
        ASSERT_GE(pdf.open_import_file(in), 0) << pdf.last_error();
        if (own) {
            ASSERT_TRUE(pdf.adopt_import_file());
        }
        if (as_template) {
            pdf.append_page();
            ASSERT_TRUE(pdf.place_template(pdf.import_page(1), 0, 0, 100, 100)) << pdf.last_error();
        } else if (every_page) {
            ASSERT_EQ(pdf.import_file_pages(1), 2) << pdf.last_error();
        } else {
            ASSERT_EQ(pdf.import_file_page(1), 1) << pdf.last_error();
        }
        std::string first;
        ASSERT_TRUE(pdf.save_to_memory(first)) << pdf.last_error();
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
        pdf.close_import_file();
        EXPECT_EQ(first.find("#2323"), std::string::npos);
        EXPECT_EQ(vexa_test::read_file(out).find("#2323"), std::string::npos);

        const auto check = engine_test::qpdf_check(out);
        EXPECT_TRUE(check.ok) << check.output;
        QPDF q;
        q.processFile(out.string().c_str());
        auto page = QPDFPageDocumentHelper(q).getAllPages().at(0).getObjectHandle();
        QPDFObjectHandle resources = page.getKey("/Resources");
        if (as_template) {
            auto xobjects = resources.getKey("/XObject");
            ASSERT_TRUE(xobjects.isDictionary());
            resources = xobjects.getKey(xobjects.getKeys().begin()->c_str()).getDict().getKey("/Resources");
        }
        look(page, resources, as_template);
    }
}

TEST(EngineNames, HashInNamesSurvivesCopiedPagesAndTemplates)
{
    vexa_test::temp_dir dir;
    const auto in = engine_test::make_hash_names_pdf(dir / "in.pdf");
    ASSERT_TRUE(engine_test::qpdf_check(in).ok);
    written_each_way(in, [](QPDFObjectHandle page, QPDFObjectHandle resources, bool placed) {
        if (!placed) {
            // A name in the page's dictionary, in an array and as a key in a dictionary in
            // an array (each the only one of its object).
            EXPECT_EQ(page.getKey("/VexaMark").getName(), "/a#41");
            QPDFObjectHandle list = page.getKey("/VexaList");
            ASSERT_TRUE(list.isArray());
            EXPECT_EQ(list.getArrayItem(0).getName(), "/b#42");
            EXPECT_TRUE(page.getKey("/VexaNest").getKey("/Inner").getArrayItem(0).hasKey("/c#43"));
        }
        EXPECT_TRUE(resources.getKey("/ExtGState").hasKey("/#Sqt1"));
    });
}

// An input whose names hold a "#" that starts no two-digit escape, as a writer that does
// not escape "#" leaves them ("F#1" written "/F#1"): each such "#" is read as the "#" it
// stands for and written "#23", so the output reads back cleanly and its resource keys are
// still the names the page contents (written with proper escapes) use.
TEST(EngineNames, StrayHashInInputNamesIsWrittenAsAnEscape)
{
    vexa_test::temp_dir dir;
    const auto in = dir / "stray.pdf";
    const std::string content = "q /G#231 gs /#23Sqt1 gs /CS#230 cs 1 scn 10 10 80 80 re f Q";
    {
        std::ofstream(in, std::ios::binary) << vexa_test::classic_pdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
            // Stray at the end of a name, before one hex digit, before a letter that is no
            // hex digit, after a proper escape; in keys, values, arrays and nested dictionaries.
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Tag# /Value#x "
            "/VexaList [/a#2x /b#23#] /Resources << /ExtGState << /G#1 << /ca 0.5 >> /#Sqt1 << /CA 1 >> >> "
            "/ColorSpace << /CS#0 [/Separation /Spot# /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
            "/C0 [0 0 0 0] /C1 [0 1 1 0] /N 1 >>] >> >> >>",
            "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources 6 0 R >>",
            "<< /ExtGState << /G#1 << /ca 0.25 >> /#Sqt1 << /CA 1 >> >> >>",
        });
    }
    ASSERT_FALSE(engine_test::qpdf_check(in).ok) << "qpdf warns of the stray \"#\" of the input";
    written_each_way(in, [](QPDFObjectHandle page, QPDFObjectHandle resources, bool placed) {
        if (!placed) {
            EXPECT_EQ(page.getKey("/Tag#").getName(), "/Value#x");
            QPDFObjectHandle list = page.getKey("/VexaList");
            ASSERT_TRUE(list.isArray());
            EXPECT_EQ(list.getArrayItem(0).getName(), "/a#2x");
            EXPECT_EQ(list.getArrayItem(1).getName(), "/b##");
        }
        EXPECT_TRUE(resources.getKey("/ExtGState").hasKey("/G#1"));
        EXPECT_TRUE(resources.getKey("/ExtGState").hasKey("/#Sqt1"));
        ASSERT_TRUE(resources.getKey("/ColorSpace").hasKey("/CS#0"));
        EXPECT_EQ(resources.getKey("/ColorSpace").getKey("/CS#0").getArrayItem(1).getName(), "/Spot#");
    });
}

// A document of thousands of objects is looked through by several threads at once: a
// name with a "#" is escaped wherever it is among them, in a copy of the pages as in the
// input's own document (whose objects are read from the file as they are asked for).
TEST(EngineNames, HashInNamesIsEscapedThroughoutALargeDocument)
{
    vexa_test::temp_dir dir;
    const auto in = dir / "large.pdf";
    constexpr int pages = 2400; // a page and its content each: more than one thread looks
    constexpr int marked_every = 37;
    {
        std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
        std::string kids;
        const std::string content = "q /#23Sqt1 gs 0 0 10 10 re f Q";
        for (int k = 0; k < pages; ++k) {
            const int page = 3 + 2 * k;
            kids += std::to_string(page) + " 0 R ";
            std::string dict = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents " +
                               std::to_string(page + 1) + " 0 R /Resources << /ExtGState << /#23Sqt1 << /ca 0.5 >> >> >>";
            // The "#" in a value, in an array and as a key nested in an array, by turns.
            if (k % marked_every == 0)
                dict += k % 3 == 0 ? " /VexaMark /a#2341" : k % 3 == 1 ? " /VexaList [/b#2342]" : " /VexaNest [<< /c#2343 1 >>]";
            objects.push_back(dict + " >>");
            objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
        }
        objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
        std::ofstream(in, std::ios::binary) << vexa_test::classic_pdf(objects);
    }
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "the input's own document" : "copied pages");
        const auto out = dir / (own ? "own.pdf" : "copied.pdf");
        {
            engine::pdf_engine pdf;
            ASSERT_TRUE(pdf.create_document(out));
            ASSERT_GE(pdf.open_import_file(in), 0) << pdf.last_error();
            if (own) {
                ASSERT_TRUE(pdf.adopt_import_file());
            }
            ASSERT_EQ(pdf.import_file_pages(1), pages) << pdf.last_error();
            ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
            pdf.close_import_file();
        }
        const auto check = engine_test::qpdf_check(out);
        EXPECT_TRUE(check.ok) << check.output;
        QPDF q;
        q.processFile(out.string().c_str());
        const auto all = QPDFPageDocumentHelper(q).getAllPages();
        ASSERT_EQ(all.size(), std::size_t(pages));
        int marks = 0;
        for (int k = 0; k < pages; ++k) {
            QPDFObjectHandle page = all[std::size_t(k)].getObjectHandle();
            ASSERT_TRUE(page.getKey("/Resources").getKey("/ExtGState").hasKey("/#Sqt1")) << "page " << k + 1;
            if (k % marked_every != 0)
                continue;
            ++marks;
            if (k % 3 == 0)
                EXPECT_EQ(page.getKey("/VexaMark").getName(), "/a#41") << "page " << k + 1;
            else if (k % 3 == 1)
                EXPECT_EQ(page.getKey("/VexaList").getArrayItem(0).getName(), "/b#42") << "page " << k + 1;
            else
                EXPECT_TRUE(page.getKey("/VexaNest").getArrayItem(0).hasKey("/c#43")) << "page " << k + 1;
        }
        EXPECT_EQ(marks, (pages + marked_every - 1) / marked_every);
    }
}

// A written file whose placed pages are faded afterwards (opacity does so) is written
// again: its names with a "#" are escaped that time too, so the file still reads back
// cleanly and the page keeps its resource, faded.
TEST(EngineNames, HashInNamesSurvivesFadingThePlacedPages)
{
    vexa_test::temp_dir dir;
    const auto in = engine_test::make_hash_names_pdf(dir / "in.pdf");
    const auto out = dir / "placed.pdf";
    {
        engine::pdf_engine pdf;
        ASSERT_TRUE(pdf.create_document(out));
        ASSERT_GE(pdf.open_import_file(in), 0) << pdf.last_error();
        pdf.append_page();
        ASSERT_TRUE(pdf.place_template(pdf.import_page(1), 0, 0, 100, 100)) << pdf.last_error();
        ASSERT_TRUE(pdf.close_document()) << pdf.last_error();
        pdf.close_import_file();
    }
    engine::pdf_engine pdf;
    const std::vector<int> pages{1};
    ASSERT_TRUE(pdf.fade_page_forms(out, pages, 0.5, 0.5)) << pdf.last_error();
    const auto check = engine_test::qpdf_check(out);
    EXPECT_TRUE(check.ok) << check.output;
    EXPECT_EQ(vexa_test::read_file(out).find("#2323"), std::string::npos);
    QPDF q;
    q.processFile(out.string().c_str());
    QPDFObjectHandle xobjects =
        QPDFPageDocumentHelper(q).getAllPages().at(0).getObjectHandle().getKey("/Resources").getKey("/XObject");
    ASSERT_TRUE(xobjects.isDictionary());
    QPDFObjectHandle form = xobjects.getKey(xobjects.getKeys().begin()->c_str()).getDict();
    QPDFObjectHandle content = form.getKey("/Resources").getKey("/XObject").getKey("/Fp").getDict();
    QPDFObjectHandle state = content.getKey("/Resources").getKey("/ExtGState").getKey("/#Sqt1");
    ASSERT_TRUE(state.isDictionary());
    EXPECT_NEAR(state.getKey("/ca").getNumericValue(), 0.25, 1e-6);
}

} // namespace
