// Page tools that keep their input's pages one to one write the input's own document
// (adopt_import_file). Over inputs that are awkward to take apart, the same steps run
// twice, once into the input's own document and once copying the pages into a new one,
// and the two outputs must read, render and hold the same; what a reader can reach in
// the output must be only what its pages show; a failed write leaves nothing behind.
#include "common/test_support.h"
#include "engine/pdf_engine.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using handle = QPDFObjectHandle;

// The cases and steps below also name pages by literal number up to 6, such as the link on page 6
// and the reversed list, so a smaller value breaks them and a larger one leaves pages out of
// "reversed".
constexpr int input_pages = 6;

handle parse(const std::string& text)
{
    return handle::parse(text);
}

handle rect(double l, double b, double r, double t)
{
    return handle::newArray(handle::Rectangle(l, b, r, t));
}

// `page` must be an indirect object: the array then holds a reference, and `where` later finds the
// page by comparing object ids.
handle dest(handle page)
{
    return handle::newArray({page, handle::newName("/Fit")});
}

// Page k's own marks: its comment and a blue square at 30k, drawn with the shared
// graphics state G1.
std::string page_text(int k)
{
    // For k = 2 the square covers x 60 to 90 and y 40 to 70, so the six pages differ when
    // rendered. The newline at the end closes the "% page k" comment; without it, operators
    // appended after this text, such as the EMC of the structure tree case, would be swallowed by
    // the comment.
    return "/G1 gs 0 0 1 rg " + std::to_string(30 * k) + " 40 30 30 re f % page " + std::to_string(k) + "\n";
}

// What an input starts from: six pages, each its own media box, resources and content.
struct input_doc {
    // Declared before `pages`, so it is destroyed after them: the handles point at objects that
    // belong to this document.
    QPDF pdf;
    // Page k is at index k - 1. This order stays as built even when a shape rearranges the page
    // tree.
    std::vector<handle> pages;
};

void make_plain(input_doc& d)
{
    d.pdf.emptyPDF();
    for (int k = 1; k <= input_pages; ++k) {
        handle page = d.pdf.makeIndirectObject(parse("<< /Type /Page >>"));
        page.replaceKey("/MediaBox", rect(0, 0, 300, 400));
        // Parsed anew in each round, so each page owns its dictionary and a shape can edit one
        // page's resources in place without touching the others.
        page.replaceKey("/Resources", parse("<< /ExtGState << /G1 << /Type /ExtGState /LW 2 >> >> >>"));
        page.replaceKey("/Contents", handle::newStream(&d.pdf, page_text(k)));
        QPDFPageDocumentHelper(d.pdf).addPage(page, false);
        d.pages.push_back(page);
    }
}

// An annotation on `page` whose text names it: "(note k)".
handle note(input_doc& d, int k)
{
    // Returned unattached: the caller passes it to `annotate`, which lets a note sit on a page
    // other than the one its /P names.
    handle a = d.pdf.makeIndirectObject(
        parse("<< /Type /Annot /Subtype /Text /Rect [10 300 30 320] /Contents (note " + std::to_string(k) + ") >>"));
    a.replaceKey("/P", d.pages[std::size_t(k - 1)]);
    return a;
}

// Handles share the object they refer to, so appending to the array fetched from the page changes
// the page itself. The array is created at the first annotation.
void annotate(handle page, handle annot)
{
    if (!page.getKey("/Annots").isArray())
        page.replaceKey("/Annots", handle::newArray());
    page.getKey("/Annots").appendItem(annot);
}

// Puts a link on page `on` that leads to page `to`, both counted from 1. The target is held either
// in a GoTo action or directly in /Dest, the two places `read` looks for it.
handle link_to(input_doc& d, int on, int to, bool action)
{
    handle a = d.pdf.makeIndirectObject(
        parse("<< /Type /Annot /Subtype /Link /Rect [200 20 240 60] /Border [0 0 0] >>"));
    if (action) {
        handle go = parse("<< /S /GoTo >>");
        go.replaceKey("/D", dest(d.pages[std::size_t(to - 1)]));
        a.replaceKey("/A", go);
    } else {
        a.replaceKey("/Dest", dest(d.pages[std::size_t(to - 1)]));
    }
    a.replaceKey("/P", d.pages[std::size_t(on - 1)]);
    annotate(d.pages[std::size_t(on - 1)], a);
    return a;
}

// Writes the input: object streams when asked, linearised when asked.
struct input_case {
    // The flags and `after` have defaults, so a case that only shapes the document gives just a
    // name and a function.
    input_case(const char* name, std::function<void(input_doc&)> shape, bool object_streams = false,
               bool linearize = false, std::function<void(std::string&)> after = {})
        : name(name), shape(std::move(shape)), object_streams(object_streams), linearize(linearize),
          after(std::move(after))
    {
    }
    // Shown in failure traces, and also tested by the first test: a name containing "twice" skips
    // the comparison with the input's own renders.
    const char* name;
    // Runs on the document that `make_plain` has built, before anything is written.
    std::function<void(input_doc&)> shape;
    bool object_streams;
    bool linearize;
    // Changes the written bytes (an incremental update, a broken cross-reference).
    std::function<void(std::string&)> after;
};

// Serialises in memory, so that a case can still alter the bytes before they reach the disk.
std::string write_bytes(QPDF& pdf, bool object_streams, bool linearize)
{
    QPDFWriter w(pdf);
    w.setOutputMemory();
    // A fixed file identifier in place of one drawn from the time keeps the written input the same
    // from run to run.
    w.setStaticID(true);
    w.setCompressStreams(false);
    w.setObjectStreamMode(object_streams ? qpdf_o_generate : qpdf_o_disable);
    w.setLinearization(linearize);
    w.write();
    auto buffer = w.getBufferSharedPointer();
    // The length is passed explicitly because PDF bytes may contain zeros, at which a plain C
    // string would end.
    return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

// Appends an update to a file with a classic cross-reference table that gives object
// `id` new stream data; `trailer` is the file's trailer.
void append_update(std::string& bytes, QPDFObjectHandle trailer, int id, const std::string& data)
{
    // The last "startxref" is the one in force. Its keyword is 9 characters long; `stol` then
    // skips the line break and stops after the digits, giving the offset of the table that the
    // update must chain to.
    const std::size_t sx = bytes.rfind("startxref");
    const std::string previous = std::to_string(std::stol(bytes.substr(sx + 9)));
    bytes += "\n";
    // Taken after the added newline, so the offset points exactly at the object's number, as the
    // cross-reference entry requires.
    const std::size_t at = bytes.size();
    bytes += std::to_string(id) + " 0 obj\n<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
             "\nendstream\nendobj\n";
    const std::size_t xref = bytes.size();
    char line[32];
    // An entry in a classic table is exactly 20 bytes: ten digits, a space, five digits, a space,
    // "n", a space and the newline. The generation is fixed at 0, so the object being replaced
    // must have generation 0.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
    // The table lists just the one object; the others are found through /Prev. /Size is copied
    // unchanged, which holds as long as `id` already exists in the file.
    bytes += "xref\n" + std::to_string(id) + " 1\n" + line + "trailer\n<< /Size " +
             trailer.getKey("/Size").unparse() + " /Root " + trailer.getKey("/Root").unparse() + " /Prev " + previous +
             " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

const std::vector<input_case>& input_cases()
{
    // The full-disk test picks its input by position, index 5, the annotations case. Inserting a
    // case before that one silently changes which input it writes.
    static const std::vector<input_case> cases = {
        {"plain", [](input_doc&) {}},
        {"object streams and cross-reference streams", [](input_doc& d) { link_to(d, 1, 3, false); }, true},
        {"boxes, resources and a turn inherited from the page tree",
         [](input_doc& d) {
             // Builds a two-level tree: pages 1 and 2 stay under the root, while pages 3 to 6 move
             // under a node that turns them by 90 degrees and crops them. All six inherit their
             // media box and resources from the root.
             handle tree = d.pdf.getRoot().getKey("/Pages");
             handle node = d.pdf.makeIndirectObject(parse("<< /Type /Pages /Kids [] /Count 0 >>"));
             node.replaceKey("/Parent", tree);
             node.replaceKey("/Rotate", handle::newInteger(90));
             node.replaceKey("/CropBox", rect(10, 10, 290, 390));
             tree.replaceKey("/MediaBox", rect(0, 0, 300, 400));
             // Must come before the loop, which removes the resources from page 1.
             tree.replaceKey("/Resources", d.pages[0].getKey("/Resources"));
             handle kids = handle::newArray();
             for (std::size_t i = 0; i < d.pages.size(); ++i) {
                 d.pages[i].removeKey("/MediaBox");
                 d.pages[i].removeKey("/Resources");
                 if (i >= 2) {
                     d.pages[i].replaceKey("/Parent", node);
                     node.getKey("/Kids").appendItem(d.pages[i]);
                 } else {
                     kids.appendItem(d.pages[i]);
                 }
             }
             // The node holds 6 - 2 = 4 pages. The root's own count stays 6, since it counts pages
             // and not direct children.
             node.replaceKey("/Count", handle::newInteger(input_pages - 2));
             kids.appendItem(node);
             tree.replaceKey("/Kids", kids);
             // The tree was edited behind qpdf's back, so its cached list of pages has to be
             // rebuilt from the new structure.
             d.pdf.updateAllPagesCache();
         }},
        {"content and resources shared between pages",
         [](input_doc& d) {
             // Turning page 1's dictionary into an indirect object makes the six pages refer to
             // one object instead of holding six copies.
             handle resources = d.pdf.makeIndirectObject(d.pages[0].getKey("/Resources"));
             for (auto& page : d.pages)
                 page.replaceKey("/Resources", resources);
             // Page 5 now carries the mark "% page 2". In the step that keeps pages 1, 3 and 5,
             // page 2 is left out, yet its content must stay because page 5 draws it.
             d.pages[4].replaceKey("/Contents", d.pages[1].getKey("/Contents")); // page 5 draws page 2
             // An array of two streams, the first shared with page 1: page 6 shows both squares
             // and carries both marks.
             d.pages[5].replaceKey("/Contents", handle::newArray({d.pages[0].getKey("/Contents"),
                                                                  handle::newStream(&d.pdf, page_text(6))}));
         }},
        {"a page listed twice in the page tree",
         [](input_doc& d) {
             handle kids = d.pdf.getRoot().getKey("/Pages").getKey("/Kids");
             // The kids become 1, 2, 3, 4, 3, 5, 6. From the fifth position on, a page's number in
             // the file is no longer the number in its mark: page 6 of the file draws "% page 5".
             kids.insertItem(4, d.pages[2]);
             d.pdf.getRoot().getKey("/Pages").replaceKey("/Count", handle::newInteger(input_pages + 1));
         }},
        {"annotations with page entries and pop-ups, links to pages left out",
         [](input_doc& d) {
             for (int k = 1; k <= input_pages; ++k) {
                 handle n = note(d, k);
                 handle popup = d.pdf.makeIndirectObject(parse("<< /Type /Annot /Subtype /Popup /Rect [30 300 130 350] >>"));
                 // The pop-up and its note refer to each other, a cycle that anything walking the
                 // objects has to survive.
                 popup.replaceKey("/Parent", n);
                 popup.replaceKey("/P", d.pages[std::size_t(k - 1)]);
                 n.replaceKey("/Popup", popup);
                 annotate(d.pages[std::size_t(k - 1)], n);
                 annotate(d.pages[std::size_t(k - 1)], popup);
             }
             // With pages 1, 3, 4 and 6 kept, the links to 2 and 5 lead to pages left out, one
             // through /Dest and one through an action, while those from 4 to 1 and from 6 to
             // itself still have a target.
             link_to(d, 1, 2, false);
             link_to(d, 3, 5, true);
             link_to(d, 4, 1, false);
             link_to(d, 6, 6, true);
             // A note on page 3 that says it belongs to page 2.
             handle stray = note(d, 2);
             annotate(d.pages[2], stray);
         }},
        {"outlines and named destinations",
         [](input_doc& d) {
             handle root = d.pdf.getRoot();
             handle outlines = d.pdf.makeIndirectObject(parse("<< /Type /Outlines >>"));
             handle previous;
             int count = 0;
             // Out of page order on purpose of the comparison: the items are chained as 2, 5, 1.
             // Keeping pages 1, 3, 4 and 6 leaves only the last item with a target in the output.
             for (int k : {2, 5, 1}) {
                 handle item = d.pdf.makeIndirectObject(parse("<< /Title (item " + std::to_string(k) + ") >>"));
                 item.replaceKey("/Dest", dest(d.pages[std::size_t(k - 1)]));
                 item.replaceKey("/Parent", outlines);
                 // The handle is uninitialised only in the first round, where the item becomes
                 // /First instead of being linked to a predecessor.
                 if (previous.isInitialized()) {
                     previous.replaceKey("/Next", item);
                     item.replaceKey("/Prev", previous);
                 } else {
                     outlines.replaceKey("/First", item);
                 }
                 previous = item;
                 ++count;
             }
             outlines.replaceKey("/Last", previous);
             outlines.replaceKey("/Count", handle::newInteger(count));
             root.replaceKey("/Outlines", outlines);
             handle names = handle::newArray();
             // A name tree needs its keys sorted, so the numbers must ascend.
             for (int k : {2, 4, 5}) {
                 names.appendItem(handle::newString("name" + std::to_string(k)));
                 names.appendItem(dest(d.pages[std::size_t(k - 1)]));
             }
             handle tree = d.pdf.makeIndirectObject(handle::newDictionary());
             tree.replaceKey("/Names", names);
             root.replaceKey("/Names", handle::newDictionary());
             root.getKey("/Names").replaceKey("/Dests", tree);
             // The older form of named destinations, a plain dictionary in the catalog. It stands
             // beside the name tree, so both forms go through the same steps.
             handle old = d.pdf.makeIndirectObject(handle::newDictionary());
             old.replaceKey("/old5", dest(d.pages[4]));
             old.replaceKey("/old3", dest(d.pages[2]));
             root.replaceKey("/Dests", old);
         }},
        {"a structure tree",
         [](input_doc& d) {
             handle root = d.pdf.getRoot();
             handle tree = d.pdf.makeIndirectObject(parse("<< /Type /StructTreeRoot >>"));
             handle doc = d.pdf.makeIndirectObject(parse("<< /Type /StructElem /S /Document >>"));
             doc.replaceKey("/P", tree);
             handle kids = handle::newArray(), parents = handle::newArray();
             for (int k = 1; k <= input_pages; ++k) {
                 handle page = d.pages[std::size_t(k - 1)];
                 // /K 0 points at the marked content numbered 0 on the element's page. The
                 // "(figure k)" text is what `marks_in` looks for, so a structure element of a
                 // page left out shows up in the file's marks.
                 handle e = d.pdf.makeIndirectObject(parse("<< /Type /StructElem /S /P /K 0 /Alt (figure " +
                                                           std::to_string(k) + ") >>"));
                 e.replaceKey("/P", doc);
                 e.replaceKey("/Pg", page);
                 kids.appendItem(e);
                 // This number is the page's key in the parent tree's /Nums built below; the two
                 // must agree.
                 page.replaceKey("/StructParents", handle::newInteger(k));
                 // Wraps the page's drawing in marked content 0. The null filter and parameters
                 // say that the new data is not encoded.
                 page.getKey("/Contents").replaceStreamData("/P << /MCID 0 >> BDC " + page_text(k) + "EMC\n",
                                                           handle::newNull(), handle::newNull());
                 // /Nums alternates a key with its value. The value is an array indexed by marked
                 // content number, so the page's single element sits at index 0.
                 parents.appendItem(handle::newInteger(k));
                 parents.appendItem(handle::newArray({e}));
             }
             doc.replaceKey("/K", kids);
             tree.replaceKey("/K", doc);
             tree.replaceKey("/ParentTree", d.pdf.makeIndirectObject(handle::newDictionary()));
             tree.getKey("/ParentTree").replaceKey("/Nums", parents);
             root.replaceKey("/StructTreeRoot", tree);
             root.replaceKey("/MarkInfo", parse("<< /Marked true >>"));
         }},
        {"optional content hidden by default",
         [](input_doc& d) {
             handle hidden = d.pdf.makeIndirectObject(parse("<< /Type /OCG /Name (hidden) >>"));
             handle shown = d.pdf.makeIndirectObject(parse("<< /Type /OCG /Name (shown) >>"));
             handle props = handle::newDictionary();
             props.replaceKey("/OCGs", handle::newArray({hidden, shown}));
             handle config = parse("<< /Order [] >>");
             // The group drawn as a red square is off by default. If an output lost this setting,
             // or its pages pointed to a different group object, the square could appear and the
             // renders would differ.
             config.replaceKey("/OFF", handle::newArray({hidden}));
             config.replaceKey("/Order", handle::newArray({hidden, shown}));
             props.replaceKey("/D", config);
             d.pdf.getRoot().replaceKey("/OCProperties", props);
             for (int k = 1; k <= input_pages; ++k) {
                 handle page = d.pages[std::size_t(k - 1)];
                 handle res = page.getKey("/Resources");
                 res.replaceKey("/Properties", handle::newDictionary());
                 // The content names its groups /H and /S; these resource entries tie the names to
                 // the group objects listed in the catalog.
                 res.getKey("/Properties").replaceKey("/H", hidden);
                 res.getKey("/Properties").replaceKey("/S", shown);
                 page.getKey("/Contents").replaceStreamData(
                     page_text(k) + "/OC /H BDC 1 0 0 rg 20 200 120 120 re f EMC /OC /S BDC 0 1 0 rg 160 200 60 60 re f EMC\n",
                     handle::newNull(), handle::newNull());
             }
         }},
        {"page labels",
         [](input_doc& d) { d.pdf.getRoot().replaceKey("/PageLabels", parse("<< /Nums [0 << /S /r >> 3 << /S /D /P (A-) >>] >>")); }},
        {"article threads and beads",
         [](input_doc& d) {
             handle thread = d.pdf.makeIndirectObject(parse("<< /Type /Thread /I << /Title (story) >> >>"));
             std::vector<handle> beads;
             for (int k : {2, 4, 5}) {
                 handle bead = d.pdf.makeIndirectObject(parse("<< /Type /Bead /R [20 20 280 380] >>"));
                 bead.replaceKey("/T", thread);
                 // Together with /N and /V this makes kept pages lead to others: from page 4, one
                 // step along the ring reaches the beads of pages 5 and 2.
                 bead.replaceKey("/P", d.pages[std::size_t(k - 1)]);
                 d.pages[std::size_t(k - 1)].replaceKey("/B", handle::newArray({bead}));
                 beads.push_back(bead);
             }
             for (std::size_t i = 0; i < beads.size(); ++i) {
                 // The beads form a ring. With three of them, bead 0 has bead 1 as its next and
                 // bead (0 + 3 - 1) % 3 = 2 as its previous; adding the size first keeps the
                 // unsigned index from going below zero.
                 beads[i].replaceKey("/N", beads[(i + 1) % beads.size()]);
                 beads[i].replaceKey("/V", beads[(i + beads.size() - 1) % beads.size()]);
             }
             thread.replaceKey("/F", beads[0]);
             d.pdf.getRoot().replaceKey("/Threads", handle::newArray({thread}));
         }},
        {"an incremental update that changes a page",
         [](input_doc&) {}, false, false,
         [](std::string& bytes) {
             QPDF pdf;
             pdf.processMemoryFile("in", bytes.data(), bytes.size());
             // The writer numbers objects afresh, so the id of page 2's content has to be looked
             // up in the written bytes.
             const int id = QPDFPageDocumentHelper(pdf).getAllPages()[1].getObjectHandle().getKey("/Contents").getObjectID();
             // Appending may move the buffer that `pdf` reads from, so nothing more may be loaded
             // through `pdf` afterwards; `append_update` uses only trailer entries that are
             // already parsed. The new text draws the same square and yields the same mark, "%
             // page 2".
             append_update(bytes, pdf.getTrailer(), id, page_text(2) + "% page 2 again\n");
         }},
        {"a broken cross-reference that is repaired",
         [](input_doc&) {}, false, false,
         [](std::string& bytes) {
             const std::size_t sx = bytes.rfind("startxref");
             // The offset lies far beyond the end of the file, so a reader finds no table there
             // and must rebuild it by scanning for objects.
             bytes.replace(sx, bytes.size() - sx, "startxref\n99999999\n%%EOF\n");
         }},
        {"linearised", [](input_doc& d) { link_to(d, 2, 5, false); }, false, true},
    };
    return cases;
}

// The order matters: the shape works on the finished plain pages, and `after` sees the bytes
// exactly as written. An existing file of that name is overwritten.
fs::path make_input(const fs::path& file, const input_case& c)
{
    input_doc d;
    make_plain(d);
    c.shape(d);
    std::string bytes = write_bytes(d.pdf, c.object_streams, c.linearize);
    if (c.after)
        c.after(bytes);
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the path is returned.
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

// ---- the steps of the page tools

struct step_case {
    const char* name;
    // Receives an engine with the input open and the output created, and only brings in or changes
    // pages; `run_steps` does the opening and closing.
    std::function<void(engine::pdf_engine&)> make;
    std::vector<int> shown; // the input page each output page shows, 0 for a blank; empty: every page
    // Set when the step changes how pages look, so the output is compared with the copy but not
    // with the input's renders.
    bool turned = false;
};

const std::vector<step_case>& step_cases()
{
    // Static, so the lambda below can use it without a capture and it outlives this call.
    static const engine::rect blank{0, 0, 300, 400};
    static const std::vector<step_case> cases = {
        {"pages 2 and 5 deleted",
         [](engine::pdf_engine& pdf) {
             for (int p : {1, 3, 4, 6})
                 pdf.import_file_page(p);
         },
         {1, 3, 4, 6}},
        {"pages chosen out of order, one twice",
         [](engine::pdf_engine& pdf) {
             // Page 5 comes in twice and must end up as two page objects, since the test expects
             // as many page objects as pages.
             for (int p : {5, 2, 5})
                 pdf.import_file_page(p);
         },
         {5, 2, 5}},
        {"reversed",
         [](engine::pdf_engine& pdf) {
             for (int p = input_pages; p >= 1; --p)
                 pdf.import_file_page(p);
         },
         {6, 5, 4, 3, 2, 1}},
        {"every page turned a quarter",
         [](engine::pdf_engine& pdf) {
             pdf.import_file_pages(1);
             for (int i = 1; i <= pdf.page_count(); ++i) {
                 // Adds to the turn the input page already has: 0 becomes 90, an inherited 90
                 // becomes 180, and 270 wraps to 0. Output page i is input page i here, because
                 // the pages came in whole and in order.
                 const int turn = (pdf.in_rotation(i) + 90) % 360;
                 pdf.edit_page(i);
                 pdf.set_page_rotation(turn);
                 pdf.end_page();
             }
         },
         {},
         true},
        {"a blank first, the odd pages, a blank last",
         [](engine::pdf_engine& pdf) {
             pdf.append_blank_pages(1, blank);
             for (int p : {1, 3, 5})
                 pdf.import_file_page(p);
             pdf.append_blank_pages(1, blank);
         },
         {0, 1, 3, 5, 0}},
    };
    return cases;
}

// Runs the steps into a new output from `input`, adopting the input's document first when
// `own`. Returns whether the output was the input's own document.
bool run_steps(const fs::path& input, const fs::path& out, bool own, const step_case& s)
{
    engine::pdf_engine pdf;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
    // one.
    EXPECT_GE(pdf.open_import_file(input), 0) << pdf.last_error();
    EXPECT_TRUE(pdf.create_document(out));
    pdf.keep_input_pages();
    // The copying run does not call the adoption at all. In the other run it comes after the
    // output is created and before the steps bring in the first page.
    const bool adopted = own && pdf.adopt_import_file();
    s.make(pdf);
    EXPECT_TRUE(pdf.close_document()) << pdf.last_error();
    // Compared before `free_document`, while the engine still holds the document's page count.
    EXPECT_EQ(pdf.read_back_page_count(out), pdf.page_count());
    pdf.free_document();
    return adopted;
}

// ---- reading an output

std::string text_of(QPDFObjectHandle stream)
{
    // Undoes general filters such as Flate, so text from compressed and uncompressed streams
    // compares equal.
    auto data = stream.getStreamData(qpdf_dl_generalized);
    return {reinterpret_cast<const char*>(data->getBuffer()), data->getSize()};
}

// Every "% page k" and "(note k)" mark in a text.
void marks_in(const std::string& text, std::set<std::string>& marks)
{
    // A mark is kept with one character after it, which covers pages 1 to 6. A longer number
    // counts by its first digit: "% page 1000" gives "% page 1".
    for (const char* mark : {"% page ", "note ", "figure "})
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
            marks.insert(text.substr(at, std::string(mark).size() + 1));
}

// Names a destination by the position of its page in the output, not by object number, so two
// files numbered differently can be compared. It accepts a destination array or a dictionary
// holding one in /D, such as a GoTo action.
std::string where(QPDFObjectHandle d, const std::vector<QPDFPageObjectHelper>& pages)
{
    if (d.isDictionary())
        d = d.getKey("/D");
    if (!d.isArray() || d.getArrayNItems() < 1)
        return "nowhere";
    const handle target = d.getArrayItem(0);
    // A target that is no reference, such as a null left in place of a page, counts as leading
    // nowhere; a reference to something outside `pages` is reported separately at the end.
    if (!target.isIndirect())
        return "nowhere";
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].getObjectHandle().getObjGen() == target.getObjGen())
            return "page " + std::to_string(i + 1);
    return "a page not shown";
}

// What the tests compare between two outputs. The page and document lists hold text in a fixed
// order, since qpdf returns dictionary keys sorted, so the vectors can be compared directly.
struct reading {
    std::vector<std::string> pages;    // per page: boxes, turn, content, annotations
    std::vector<std::string> document; // catalog keys, outlines, names, labels
    std::set<std::string> marks;       // every mark in any object of the file
    std::set<std::string> shown_marks; // marks of the pages' content and annotations
    int page_objects = 0;              // objects of type /Page in the file
    int stray_page_references = 0;     // references to a page that is not shown
};

bool is_page(handle obj)
{
    // The type is checked to be a name before its text is read, because /Type may be absent or of
    // another kind.
    return obj.isDictionary() && obj.getKey("/Type").isName() && obj.getKey("/Type").getName() == "/Page";
}

// References held directly (not through another indirect object) by `obj` to a page
// that is not one of `shown`.
int stray_references(handle obj, const std::set<QPDFObjGen>& shown)
{
    if (obj.isStream())
        obj = obj.getDict();
    std::vector<handle> items;
    if (obj.isArray())
        items = obj.getArrayAsVector();
    else if (obj.isDictionary())
        for (const auto& key : obj.getKeys())
            items.push_back(obj.getKey(key));
    int n = 0;
    for (handle item : items) {
        // References are judged but not followed. The caller passes in each object of the file, so
        // nothing is missed, and cycles such as note and pop-up cannot cause endless recursion.
        if (item.isIndirect())
            n += is_page(item) && !shown.count(item.getObjGen());
        else
            n += stray_references(item, shown);
    }
    return n;
}

reading read(const fs::path& file)
{
    reading r;
    QPDF pdf;
    pdf.processFile(file.string().c_str());
    const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    for (QPDFPageObjectHelper page : pages) {
        std::string text;
        // Looks up the page tree as well as the page, so a box inherited in one file and written
        // on the page in the other reads the same. A missing entry reads as null.
        for (const char* key : {"/MediaBox", "/CropBox", "/TrimBox", "/Rotate"})
            text += std::string(key) + "=" + page.getAttribute(key, false).unparseResolved() + " ";
        std::string content;
        // The streams are joined, so it makes no difference whether a page's content is one stream
        // or an array of several.
        for (auto& stream : page.getPageContents())
            content += text_of(stream);
        text += "content=" + content;
        marks_in(content, r.shown_marks);
        for (auto& annot : page.getAnnotations()) {
            handle a = annot.getObjectHandle();
            // Which page a copied annotation names as its own depends on the order the
            // pages were copied in; that it names no page left out is checked on its own.
            text += " " + a.getKey("/Subtype").unparse() + " " + a.getKey("/Contents").unparse();
            if (a.hasKey("/Dest"))
                text += " to " + where(a.getKey("/Dest"), pages);
            if (a.getKey("/A").isDictionary())
                text += " goes to " + where(a.getKey("/A"), pages);
            if (a.getKey("/Popup").isDictionary())
                text += " with pop-up";
            marks_in(a.getKey("/Contents").unparse(), r.shown_marks);
        }
        r.pages.push_back(text);
    }
    handle root = pdf.getRoot();
    for (const auto& key : root.getKeys())
        r.document.push_back("catalog " + key);
    // Walks the top-level items along /Next; the last one has none, and the null returned ends the
    // loop.
    if (root.getKey("/Outlines").isDictionary())
        for (handle item = root.getKey("/Outlines").getKey("/First"); item.isDictionary(); item = item.getKey("/Next"))
            r.document.push_back("outline " + item.getKey("/Title").unparse() + " at " + where(item.getKey("/Dest"), pages));
    // Falls back to null when the catalog has no /Names, so the check below covers both cases.
    // Only a tree with its names in the root node is read, the form the input is built with.
    handle named = root.getKey("/Names").isDictionary() ? root.getKey("/Names").getKey("/Dests") : handle::newNull();
    if (named.isDictionary() && named.getKey("/Names").isArray())
        for (int i = 0; i + 1 < named.getKey("/Names").getArrayNItems(); i += 2)
            r.document.push_back("name " + named.getKey("/Names").getArrayItem(i).unparse() + " at " +
                                 where(named.getKey("/Names").getArrayItem(i + 1), pages));
    if (root.getKey("/Dests").isDictionary())
        for (const auto& key : root.getKey("/Dests").getKeys())
            r.document.push_back("dest " + key + " at " + where(root.getKey("/Dests").getKey(key), pages));
    if (root.getKey("/PageLabels").isDictionary())
        r.document.push_back("labels " + root.getKey("/PageLabels").unparseResolved());
    // Goes over the objects of the file, not just those reachable from the pages, so content left
    // behind by an omitted page is noticed.
    for (auto& obj : pdf.getAllObjects()) {
        if (obj.isStream())
            marks_in(text_of(obj), r.marks);
        else
            marks_in(obj.unparseResolved(), r.marks);
        if (is_page(obj))
            ++r.page_objects;
    }
    std::set<QPDFObjGen> shown;
    for (auto& page : pages)
        shown.insert(page.getObjectHandle().getObjGen());
    for (auto& obj : pdf.getAllObjects())
        r.stray_page_references += stray_references(obj, shown);
    // The trailer is not among the file's objects and needs its own check.
    r.stray_page_references += stray_references(pdf.getTrailer(), shown);
    return r;
}

std::string render(const fs::path& pdf, int page)
{
    // At 24 dots per inch a 300 by 400 point page gives about 100 by 133 pixels. The picture's
    // name holds the file's stem and page number, and the header is returned with the pixels, so a
    // change of size also counts as a difference.
    const fs::path out = pdf.parent_path() / (pdf.stem().string() + "-" + std::to_string(page) + ".ppm");
    const auto r = vexa_test::run_command({"mutool", "draw", "-q", "-r", "24", "-F", "ppm", "-o", out.string(),
                                           pdf.string(), std::to_string(page)});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    std::string pixels = vexa_test::read_file(out);
    // Removed so that a later draw that fails cannot hand back this picture, as the same output
    // names are used again for the next step.
    fs::remove(out);
    return pixels;
}

bool qpdf_clean(const fs::path& pdf, std::string& output)
{
    const auto r = vexa_test::run_command({"qpdf", "--check", pdf.string()});
    output = r.output;
    // A warning counts as a failure too. The output is handed back either way, for the caller's
    // message.
    return r.exit_code == 0 && r.output.find("WARNING") == std::string::npos;
}

} // namespace

// Runs every input through every step twice and compares the outputs with each other and with the
// input. The file names are reused, so each round overwrites the one before, and the traces tell
// which pair failed.
TEST(OwnDocument, AwkwardInputsGiveWhatACopyOfTheirPagesGives)
{
    vexa_test::temp_dir dir;
    for (const input_case& in : input_cases()) {
        SCOPED_TRACE(in.name);
        const fs::path input = make_input(dir / "in.pdf", in);
        std::vector<std::string> input_renders;
        {
            QPDF check;
            check.processFile(input.string().c_str());
            // Counted from the file rather than taken from `input_pages`, since the page listed
            // twice adds one.
            const int n = int(QPDFPageDocumentHelper(check).getAllPages().size());
            for (int p = 1; p <= n; ++p)
                input_renders.push_back(render(input, p));
        }
        for (const step_case& s : step_cases()) {
            SCOPED_TRACE(s.name);
            const fs::path copied = dir / "copied.pdf", own = dir / "own.pdf";
            ASSERT_FALSE(run_steps(input, copied, false, s));
            // Without this check, an adoption that was refused would leave two copies to compare,
            // and the rest would pass without testing anything.
            EXPECT_TRUE(run_steps(input, own, true, s)) << "written from the input's own document";
            std::string output;
            EXPECT_TRUE(qpdf_clean(own, output)) << output;
            EXPECT_TRUE(qpdf_clean(copied, output)) << output;
            const reading a = read(copied), b = read(own);
            // Stops here on a mismatch, because the loops below index both lists with the same i.
            ASSERT_EQ(b.pages.size(), a.pages.size());
            if (!s.shown.empty()) {
                ASSERT_EQ(b.pages.size(), s.shown.size());
            }
            for (std::size_t i = 0; i < a.pages.size(); ++i)
                EXPECT_EQ(b.pages[i], a.pages[i]) << "page " << i + 1;
            EXPECT_EQ(b.document, a.document);
            EXPECT_EQ(b.marks, a.marks) << "the file holds what the copy holds";
            // Limited to the page marks: "figure" marks occur only in structure elements, which
            // `read` does not add to `shown_marks`.
            for (const std::string& mark : b.marks)
                if (mark.rfind("% page", 0) == 0) {
                    EXPECT_TRUE(b.shown_marks.count(mark)) << mark << " is in the file but on no page of it";
                }
            EXPECT_EQ(b.page_objects, int(b.pages.size())) << "no page object but the pages shown";
            EXPECT_EQ(b.stray_page_references, 0) << "no reference to a page that is not shown";
            // The adopted output may be larger than the copy by at most 512 bytes, so the input's
            // unused objects cannot ride along unnoticed.
            EXPECT_LE(fs::file_size(own), fs::file_size(copied) + 512);
            for (std::size_t i = 0; i < b.pages.size(); ++i) {
                const std::string x = render(copied, int(i) + 1), y = render(own, int(i) + 1);
                // Two failed renders would both be empty and compare equal.
                ASSERT_FALSE(x.empty());
                // Compared inside EXPECT_TRUE so that a failure does not print the raw pixels.
                EXPECT_TRUE(x == y) << "page " << i + 1 << " renders as the copy's";
                // Maps an output page to its input page. For the step with blanks, {0, 1, 3, 5,
                // 0}, output page 3 (i = 2) shows input page 3, and the first and last give 0 and
                // are skipped.
                const int from = s.shown.empty() ? int(i) + 1 : s.shown[i];
                // The pages of the input page tree's count: a page listed twice is shown twice.
                if (from > 0 && !s.turned && std::string(in.name).find("twice") == std::string::npos) {
                    // Comparing with the input catches a mistake that both outputs share.
                    EXPECT_TRUE(y == input_renders[std::size_t(from - 1)])
                        << "page " << i + 1 << " renders as input page " << from;
                }
            }
        }
    }
}

TEST(OwnDocument, ManyPagesLeftOutLeaveNothingOfThemInTheFile)
{
    vexa_test::temp_dir dir;
    QPDF pdf;
    pdf.emptyPDF();
    for (int k = 1; k <= 3000; ++k) {
        handle page = pdf.makeIndirectObject(parse("<< /Type /Page /MediaBox [0 0 300 400] >>"));
        page.replaceKey("/Contents", handle::newStream(&pdf, page_text(k) + std::string(400, ' ')));
        QPDFPageDocumentHelper(pdf).addPage(page, false);
    }
    const fs::path input = dir / "many.pdf", own = dir / "own.pdf", copied = dir / "copied.pdf";
    {
        const std::string name = input.string();
        QPDFWriter w(pdf, name.c_str());
        // Page dictionaries are packed together in object streams, so kept and omitted pages sit
        // side by side in one compressed container.
        w.setObjectStreamMode(qpdf_o_generate);
        w.write();
    }
    // `run_steps` uses only the function, so the list of shown pages stays empty although just ten
    // pages come out.
    const step_case ten{"ten pages of 3,000",
                        [](engine::pdf_engine& e) {
                            for (int p = 1000; p < 1010; ++p)
                                e.import_file_page(p);
                        },
                        {},
                        false};
    ASSERT_TRUE(run_steps(input, own, true, ten));
    ASSERT_FALSE(run_steps(input, copied, false, ten));
    std::string output;
    EXPECT_TRUE(qpdf_clean(own, output)) << output;
    const reading r = read(own);
    EXPECT_EQ(r.pages.size(), 10u);
    EXPECT_EQ(r.page_objects, 10);
    // There are no notes or structure elements here, so the file's marks must equal the shown ones
    // exactly. Pages 1000 to 1009 all give "% page 1"; content left over from page 2500 would add
    // "% page 2".
    EXPECT_EQ(r.marks, r.shown_marks);
    EXPECT_LE(fs::file_size(own), fs::file_size(copied) + 512);
    // Ten of 3,000 pages are one 300th of the input; the limit of one 50th leaves room for the
    // fixed parts of a file.
    EXPECT_LT(fs::file_size(own) * 50, fs::file_size(input));
}

// A disk that fills up while the output is written: the write fails, says why, and
// leaves neither the output nor its temporary file; the input is untouched.
TEST(OwnDocument, AFullDiskFailsTheWriteAndLeavesNothing)
{
    vexa_test::temp_dir dir;
    const fs::path input = make_input(dir / "in.pdf", input_cases()[5]);
    const std::string before = vexa_test::read_file(input);
    const fs::path out = dir / "out.pdf";
    engine::pdf_engine pdf;
    ASSERT_GE(pdf.open_import_file(input), 0);
    ASSERT_TRUE(pdf.create_document(out));
    pdf.keep_input_pages();
    ASSERT_TRUE(pdf.adopt_import_file());
    for (int p : {1, 3, 4})
        pdf.import_file_page(p);
    // Files may grow to 1 KiB: the write runs out of room as on a full disk.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // The signal's default action ends the process. With it ignored, a write past the limit
    // returns an error instead, so this must come before the limit is lowered.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the limit again
    // afterwards.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, so that the limit and the handler are restored
    // whatever the outcome; the limit applies to any file the process writes.
    const bool written = pdf.close_document();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(written);
    EXPECT_NE(pdf.last_error().find("cannot write"), std::string::npos) << pdf.last_error();
    pdf.free_document();
    // Lists the whole directory instead of asking for particular names, so a temporary file is
    // found whatever it is called.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename(), "in.pdf") << "left behind: " << entry.path();
    EXPECT_EQ(vexa_test::read_file(input), before);
}
