// What the Document Pages and Combine PDF tools keep of a copied page: its content
// streams byte for byte (still compressed as they were, never re-encoded) and its
// annotations, a link pointing again at its target page where that page is copied too.
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "engine/pdf_engine.h"
#include "engine/zlib_codec.h"
#include "pagetools/combine/combine_writer.h"
#include "pagetools/page/page_writer.h"

namespace {

// The compressed content of page `n` of a made input: a box and the page's own comment.
std::string content_of(int n)
{
    return engine::zlib_codec::compress("0 0 1 rg 10 10 50 50 re f % page " + std::to_string(n) + "\n", 6).data;
}

// A file of `objects` (object 1 the catalog); an object ending in "\x01" is a stream
// whose data is the next of `bodies`.
QString write_objects(const QString& path, const QStringList& objects, const QList<QByteArray>& bodies)
{
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    int body = 0;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        QByteArray text = objects[i].toLatin1();
        if (text.endsWith('\x01')) {
            text.chop(1);
            text += bodies[body++] + "\nendstream";
        }
        out += QString("%1 0 obj\n").arg(i + 1).toLatin1() + text + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += QString("xref\n0 %1\n0000000000 65535 f \n").arg(objects.size() + 1).toLatin1();
    for (qsizetype o : offsets)
        out += QString("%1 00000 n \n").arg(o, 10, 10, QChar('0')).toLatin1();
    out += QString("trailer\n<< /Size %1 /Root 1 0 R >>\nstartxref\n%2\n%%EOF\n")
               .arg(objects.size() + 1)
               .arg(xref)
               .toLatin1();
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(out);
    return path;
}

// Three pages (objects 3, 5 and 7) with their contents; page 1 carries `annots`.
QStringList three_pages(const QString& catalog, const QString& annots, QList<QByteArray>& bodies)
{
    QStringList objects = {catalog, "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>"};
    for (int i = 0; i < 3; ++i) {
        objects << QString("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents %1 0 R%2 >>")
                       .arg(4 + 2 * i)
                       .arg(i == 0 ? " /Annots [" + annots + "]" : QString());
        const std::string data = content_of(i + 1);
        objects << QString("<< /Length %1 /Filter /FlateDecode >>\nstream\n").arg(data.size()) + "\x01";
        bodies << QByteArray(data.data(), qsizetype(data.size()));
    }
    return objects;
}

// Three pages; page 1 carries a link to page 3.
QString make_linked(const QString& path)
{
    QList<QByteArray> bodies;
    QStringList objects = three_pages("<< /Type /Catalog /Pages 2 0 R >>", "9 0 R", bodies);
    objects << "<< /Type /Annot /Subtype /Link /Rect [10 10 60 60] /Border [0 0 0] /Dest [7 0 R /Fit] >>";
    return write_objects(path, objects, bodies);
}

// A written file as qpdf reads it: its pages' objects, and every object with its raw
// (still encoded) stream data.
struct read_back {
    QStringList pages;         // "3 0 R" ...
    QJsonObject objects;       // "obj:3 0 R" -> {"value": ...} or {"stream": ...}
    std::vector<QByteArray> contents; // each page's raw content stream

    explicit read_back(const QString& file)
    {
        const auto r = vexa_test::run_command(
            {"qpdf", "--json=2", "--json-stream-data=inline", "--decode-level=none", file.toStdString()});
        const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(r.output)).object();
        objects = json["qpdf"].toArray()[1].toObject();
        for (const auto& page : json["pages"].toArray()) {
            pages << page.toObject()["object"].toString();
            const QJsonArray streams = page.toObject()["contents"].toArray();
            contents.push_back(streams.size() == 1
                                   ? QByteArray::fromBase64(
                                         object(streams[0].toString())["stream"].toObject()["data"].toString().toLatin1())
                                   : QByteArray());
        }
    }
    QJsonObject object(const QString& ref) const { return objects["obj:" + ref].toObject(); }
    QJsonObject page(int n) const { return object(pages[n - 1])["value"].toObject(); }
    // The page a link on page `n` points at (from 1), 0 when none.
    int link_target(int n) const
    {
        const QJsonArray annots = page(n)["/Annots"].toArray();
        if (annots.isEmpty())
            return 0;
        const QJsonObject link = object(annots[0].toString())["value"].toObject();
        return int(pages.indexOf(link["/Dest"].toArray()[0].toString())) + 1;
    }
};

TEST(PagesKept, CopiedPagesKeepTheirContentBytesAndTheirLinks)
{
    vexa_test::temp_dir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    const QString a = make_linked(folder + "/a.pdf"), b = make_linked(folder + "/b.pdf");
    engine::pdf_engine pdf;
    struct copy_case {
        const char* name;
        std::function<toolkit::write_result()> write;
        std::vector<int> pages;  // input page of each output page (b's pages counted as a's)
        std::vector<int> links;  // the output page each page's link points at, 0 none
    };
    const std::vector<copy_case> cases = {
        {"reverse", [&] { return pagetools::write_reversed(pdf, a); }, {3, 2, 1}, {0, 0, 1}},
        {"select", [&] { return pagetools::write_selected({.ex_pages = "1,3"}, pdf, a); }, {1, 3}, {2, 0}},
        {"combine", [&] { return pagetools::do_combine({}, pdf, {a, b}); }, {1, 2, 3, 1, 2, 3},
         {3, 0, 0, 6, 0, 0}},
        {"interleave", [&] { return pagetools::do_int(pdf, {a, b}); }, {1, 1, 2, 2, 3, 3},
         {5, 6, 0, 0, 0, 0}},
    };
    for (const copy_case& c : cases) {
        const toolkit::write_result result = c.write();
        ASSERT_TRUE(result.ok) << c.name << ": " << result.error.toStdString();
        const read_back out(result.output);
        ASSERT_EQ(out.contents.size(), c.pages.size()) << c.name;
        for (size_t i = 0; i < c.pages.size(); ++i) {
            const std::string expected = content_of(c.pages[i]);
            EXPECT_EQ(out.contents[i].toStdString(), expected) << c.name << " page " << i + 1;
            EXPECT_EQ(out.link_target(int(i) + 1), c.links[i]) << c.name << " page " << i + 1;
        }
        EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", result.output.toStdString()}).exit_code, 0) << c.name;
        QFile::remove(result.output);
    }
}

} // namespace

namespace {

// Three pages whose page-1 links lead to named destinations on pages 2, 3 and 1: in the
// name tree, or with `dictionary` in the older /Dests dictionary of the catalog.
QString make_named(const QString& path, bool dictionary)
{
    const auto name = [&](const char* n) {
        QString text = QString::fromLatin1(n);
        return dictionary ? "/" + text : "(" + text + ")";
    };
    const QString catalog = dictionary ? "<< /Type /Catalog /Pages 2 0 R /Dests 12 0 R >>"
                                       : "<< /Type /Catalog /Pages 2 0 R /Names << /Dests 12 0 R >> >>";
    QList<QByteArray> bodies;
    QStringList objects = three_pages(catalog, "9 0 R 10 0 R 11 0 R", bodies);
    objects << "<< /Type /Annot /Subtype /Link /Rect [10 10 60 60] /Border [0 0 0] /Dest " + name("two") + " >>"
            << "<< /Type /Annot /Subtype /Link /Rect [10 70 60 120] /Border [0 0 0] /A << /S /GoTo /D " +
                   name("three") + " >> >>"
            << "<< /Type /Annot /Subtype /Link /Rect [10 130 60 180] /Border [0 0 0] /Dest " + name("one") + " >>";
    const QString entries =
        name("one") + " [3 0 R /Fit] " + name("three") + " [7 0 R /Fit] " + name("two") + " [5 0 R /XYZ 0 300 0]";
    objects << (dictionary ? "<< " + entries + " >>" : "<< /Names [" + entries + "] >>");
    return write_objects(path, objects, bodies);
}

// A name as qpdf's JSON writes it ("u:two" or "/two"), without its mark.
QString bare(const QJsonValue& v)
{
    const QString text = v.toString();
    return text.startsWith("u:") ? text.mid(2) : text.startsWith('/') ? text.mid(1) : text;
}

// The names each link of page `n` leads to, "" for a link that leads nowhere.
QStringList link_names(const read_back& out, int n)
{
    QStringList names;
    for (const auto& ref : out.page(n)["/Annots"].toArray()) {
        const QJsonObject link = out.object(ref.toString())["value"].toObject();
        if (link.contains("/Dest"))
            names << bare(link["/Dest"]);
        else if (const QJsonObject a = link["/A"].toObject(); a["/S"].toString() == "/GoTo")
            names << bare(a["/D"]);
        else
            names << "";
    }
    return names;
}

// The named destinations the output defines, in its name tree or its /Dests dictionary.
QStringList defined_names(const read_back& out)
{
    const QJsonObject root = out.object(out.objects["trailer"].toObject()["value"].toObject()["/Root"].toString());
    const QJsonObject catalog = root["value"].toObject();
    QStringList names;
    if (catalog.contains("/Dests"))
        for (const QString& key : out.object(catalog["/Dests"].toString())["value"].toObject().keys())
            names << key.mid(1);
    const QJsonValue tree = catalog["/Names"].toObject()["/Dests"];
    const QJsonArray entries = out.object(tree.toString())["value"].toObject()["/Names"].toArray();
    for (qsizetype i = 0; i + 1 < entries.size(); i += 2)
        names << bare(entries[i]);
    names.sort();
    return names;
}

} // namespace

TEST(PagesKept, ALinkToANamedDestinationTheOutputLeavesOutLeadsNowhere)
{
    vexa_test::temp_dir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    engine::pdf_engine pdf;
    struct named_case {
        const char* name;
        bool dictionary;
        std::function<toolkit::write_result(const QString&, const QString&)> write;
        std::vector<std::pair<int, QStringList>> links; // output page, the names its links lead to
        QStringList defined;                           // the names the output defines
    };
    const auto select = [&](const char* pages) {
        return [&pdf, pages](const QString& a, const QString&) {
            return pagetools::write_selected({.ex_pages = pages}, pdf, a);
        };
    };
    const auto combine = [&](const QString& a, const QString& b) { return pagetools::do_combine({}, pdf, {a, b}); };
    // A link to a name whose page the output leaves out goes with that page.
    const std::vector<named_case> cases = {
        {"page 1 of the name tree", false, select("1"), {{1, {"one"}}}, {"one"}},
        {"pages 1 and 3 of the name tree", false, select("1,3"), {{1, {"three", "one"}}}, {"one", "three"}},
        {"page 1 of the dictionary", true, select("1"), {{1, {"one"}}}, {"one"}},
        {"pages 1 and 3 of the dictionary", true, select("1,3"), {{1, {"three", "one"}}}, {"one", "three"}},
        // The output carries the first file's names: the second's links would lead to the
        // first file's pages.
        {"two files combined", false, combine, {{1, {"two", "three", "one"}}, {4, {"", "", ""}}},
         {"one", "three", "two"}},
    };
    for (const named_case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString a = make_named(folder + "/a.pdf", c.dictionary), b = make_named(folder + "/b.pdf", c.dictionary);
        const auto input_warnings = vexa_test::run_command({"mutool", "draw", "-o", "/dev/null", a.toStdString()});
        ASSERT_EQ(input_warnings.output.find("undefined link destination"), std::string::npos) << input_warnings.output;
        const toolkit::write_result result = c.write(a, b);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        const read_back out(result.output);
        for (const auto& [page, names] : c.links)
            EXPECT_EQ(link_names(out, page).join('|').toStdString(), names.join('|').toStdString()) << "page " << page;
        EXPECT_EQ(defined_names(out).join('|').toStdString(), c.defined.join('|').toStdString());
        const auto drawn = vexa_test::run_command({"mutool", "draw", "-o", "/dev/null", result.output.toStdString()});
        EXPECT_EQ(drawn.output.find("undefined link destination"), std::string::npos) << drawn.output;
        EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", result.output.toStdString()}).exit_code, 0);
        QFile::remove(result.output);
    }
}

namespace {

// Three pages whose page 1 has two bordered links, to page 2 (a destination) and to page 3
// (a go-to action), and whose outline is "Page 1", "Part two" (open, holding "Page 3"),
// "Page 2".
QString make_outlined(const QString& path)
{
    QList<QByteArray> bodies;
    QStringList objects =
        three_pages("<< /Type /Catalog /Pages 2 0 R /Outlines 11 0 R >>", "9 0 R 10 0 R", bodies);
    objects << "<< /Type /Annot /Subtype /Link /Rect [10 10 60 60] /Border [0 0 1] /Dest [5 0 R /Fit] >>"
            << "<< /Type /Annot /Subtype /Link /Rect [10 70 60 120] /Border [0 0 1] /A << /S /GoTo /D [7 0 R /Fit] >> >>"
            << "<< /Type /Outlines /First 12 0 R /Last 14 0 R /Count 4 >>"
            << "<< /Title (Page 1) /Parent 11 0 R /Next 13 0 R /Dest [3 0 R /Fit] >>"
            << "<< /Title (Part two) /Parent 11 0 R /Prev 12 0 R /Next 14 0 R /First 15 0 R /Last 15 0 R /Count 1 "
               "/Dest [5 0 R /Fit] >>"
            << "<< /Title (Page 2) /Parent 11 0 R /Prev 13 0 R /Dest [5 0 R /Fit] >>"
            << "<< /Title (Page 3) /Parent 13 0 R /Dest [7 0 R /Fit] >>";
    return write_objects(path, objects, bodies);
}

// The output page an outline item or link of `out` leads to (from 1), 0 when none.
int target_page(const read_back& out, const QJsonObject& item)
{
    QJsonArray dest = item["/Dest"].toArray();
    if (dest.isEmpty())
        dest = item["/A"].toObject()["/D"].toArray();
    return dest.isEmpty() ? 0 : int(out.pages.indexOf(dest[0].toString())) + 1;
}

// The outline items from `ref` on, each as its title, ">" and the page it leads to, its
// /Count after "#" when it has one, its items in brackets after it.
QString outline_items(const read_back& out, QString ref)
{
    QStringList items;
    while (!ref.isEmpty()) {
        const QJsonObject item = out.object(ref)["value"].toObject();
        QString text = item["/Title"].toString().mid(2) + ">" + QString::number(target_page(out, item));
        if (item.contains("/Count"))
            text += "#" + QString::number(item["/Count"].toInt());
        if (item.contains("/First"))
            text += "[" + outline_items(out, item["/First"].toString()) + "]";
        items << text;
        ref = item["/Next"].toString();
    }
    return items.join(", ");
}

} // namespace

// Links and outline items that lead to a page the output leaves out go with it: no bordered
// link leads nowhere and no outline item names a page that is not there; the items of an
// item that goes take its place, and the counts of shown items are told again.
TEST(PagesKept, LinksAndOutlineItemsToAPageLeftOutGoWithIt)
{
    vexa_test::temp_dir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    const QString a = make_outlined(folder + "/a.pdf");
    engine::pdf_engine pdf;
    const struct {
        const char* pages;
        std::vector<int> links; // the pages page 1's links lead to
        const char* outline;
        int count; // of the outline
    } cases[] = {
        {"1-3", {2, 3}, "Page 1>1, Part two>2#1[Page 3>3], Page 2>2", 4},
        {"1,3", {2}, "Page 1>1, Page 3>2", 2},
        {"1,2", {2}, "Page 1>1, Part two>2, Page 2>2", 3},
        {"1", {}, "Page 1>1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        const toolkit::write_result result = pagetools::write_selected({.ex_pages = c.pages}, pdf, a);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        const read_back out(result.output);
        std::vector<int> links;
        for (const auto& ref : out.page(1)["/Annots"].toArray())
            links.push_back(target_page(out, out.object(ref.toString())["value"].toObject()));
        EXPECT_EQ(links, c.links);
        const QJsonObject catalog =
            out.object(out.objects["trailer"].toObject()["value"].toObject()["/Root"].toString())["value"].toObject();
        const QJsonObject outlines = out.object(catalog["/Outlines"].toString())["value"].toObject();
        EXPECT_EQ(outline_items(out, outlines["/First"].toString()).toStdString(), c.outline);
        EXPECT_EQ(outlines["/Count"].toInt(), c.count);
        EXPECT_EQ(vexa_test::run_command({"qpdf", "--check", result.output.toStdString()}).exit_code, 0);
        const auto drawn = vexa_test::run_command({"mutool", "draw", "-o", "/dev/null", result.output.toStdString()});
        EXPECT_EQ(drawn.output.find("error"), std::string::npos) << drawn.output;
        EXPECT_EQ(drawn.output.find("undefined link destination"), std::string::npos) << drawn.output;
        QFile::remove(result.output);
    }
}
