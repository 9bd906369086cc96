// A job's texts over a real data file: read the records, then evaluate the filter, a
// Variable field and the Text fields record by record, as a run does.
#include "variable_data/data_file.h"
#include "variable_data/template_eval.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(JobText, PeopleFileThroughFilterVariablesAndFunctions)
{
    vd::data_read_options o;
    o.encoding = "WindowsLatin1";
    o.field_sep = ";";
    const auto read = vd::read_records(
        QString::fromStdString(vexa_test::test_data("variable_data/people_cp1252.txt").string()), o,
        [](const QString&) { return true; });
    ASSERT_TRUE(read.error.isEmpty());

    vd::eval_context ctx;
    ctx.set_records(std::make_shared<vd::record_store>(read.head, read.filedata));
    ctx.numbering.digits = "3";
    ctx.numbering.prefix_text = "No. ";

    QStringList printed;
    for (int r = 0; r < 4; ++r) {
        ctx.set_record(ctx.records->filedata()[r]);
        ctx.page_no = r + 1; // the run advances the number for every record, placed or not
        ctx.vars.clear();
        if (!vd::get_filter(ctx, "[Qty]<>0"))
            continue;
        // A Variable field stores its evaluated value; later fields read it as a marker.
        ctx.vars.insert("tot", vd::variable_value(ctx, "@@format{@@mul{[Amount]~1.1}~1~2~r}"));
        QStringList card;
        for (const char* field : {"[$number] [Name]", "@@upper{[City]}", "Total: [tot] EUR", "@@in_words{[Amount]}",
                                  "@@count{City~=~[City]}"})
            card << vd::restore_brackets(vd::evaluate(ctx, field));
        printed << card.join(" | ");
    }
    EXPECT_EQ(printed,
              (QStringList{
                  "No. 001 Müller | PUNE | Total: 1358024.68 EUR | Twelve Lakhs Thirty Four Thousand Five Hundred "
                  "Sixty Seven Point Eight Nine | 2",
                  "No. 002 O'Neil [VIP] | DELHI | Total: 13.75 EUR | Twelve Point Five Zero | 1",
                  "No. 004 Zoë | MUMBAI | Total: 7.70 EUR | Seven | 1",
              }));
}

} // namespace
