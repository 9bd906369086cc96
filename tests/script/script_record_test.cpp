// Record lines read back exactly what was written, and old lines read as before.
#include <gtest/gtest.h>

#include "toolkit/script_record.h"

using toolkit::script_record;

TEST(ScriptRecord, ValuesRoundTripWhateverTheyHold)
{
    // Since "|" is written as "~p", the value "~p literal" needs its own "~" escaped too, or it
    // would read back as "| literal"; "end~" puts that character last, with nothing after it.
    const QStringList values = {"",    "plain",           "a|b",       "a~b", "line1\r\nline2", "~p literal", "~", "|",
                                "50%", "C:\\jobs\\x.pdf", "Grüße {x}", "end~"};
    script_record out;
    for (int i = 0; i < values.size(); ++i)
        out.add(QString("k%1").arg(i), values[i]);
    const QString line = out.line();
    // A record takes one line of a script file, so a raw break from "line1\r\nline2" would cut it
    // in two.
    EXPECT_FALSE(line.contains('\n'));
    EXPECT_FALSE(line.contains('\r'));

    const script_record in = script_record::parse(line);
    // Stops the test on a wrong count, as the loop below indexes by position.
    ASSERT_EQ(in.items().size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        EXPECT_EQ(in.items()[i].key, QString("k%1").arg(i));
        EXPECT_EQ(in.items()[i].value, values[i]) << i;
    }
}

TEST(ScriptRecord, UnescapedLinesReadAsBefore)
{
    struct row {
        const char* line;
        const char* key;
        const char* value;
    };
    // With "desc~first~ignored|" the value ends at the second "~" and the rest is dropped;
    // "Cut_Marks" is found by its lower-case name.
    const row rows[] = {
        {"page_width~210.00|page_height~297.00|page_nos~1", "page_nos", "1"},
        {"page_width~210.00|page_height~297.00|page_nos~1|", "page_height", "297.00"},
        {"desc~first~ignored|", "desc", "first"},
        {"Cut_Marks~1|", "cut_marks", "1"},
        {"novalue|", "novalue", ""},
        {"path~C:\\a\\b.pdf|", "path", "C:\\a\\b.pdf"},
    };
    for (const row& r : rows) {
        const script_record rec = script_record::parse(r.line);
        // An item without "~", such as "novalue|", must be present with an empty value, not
        // absent.
        ASSERT_TRUE(rec.value(r.key).has_value()) << r.line;
        EXPECT_EQ(*rec.value(r.key), r.value) << r.line;
    }
    // The closing "|" ends the second item and does not open an empty third.
    EXPECT_EQ(script_record::parse("a~1|b~2|").items().size(), 2);
    EXPECT_EQ(script_record::parse("a~1|b~2").items().size(), 2);
    EXPECT_TRUE(script_record::parse("").items().isEmpty());
}

TEST(ScriptRecord, ATypedValueCannotInjectItemsOrSteps)
{
    script_record out;
    // Written raw, this text would give three items, with cut_marks~1 ahead of the real one, and
    // "ups" would start a line of its own.
    out.add("desc", QString("x|cut_marks~1\r\nups"));
    out.add("cut_marks", false);
    const script_record in = script_record::parse(out.line());
    ASSERT_EQ(in.items().size(), 2);
    EXPECT_EQ(*in.value("cut_marks"), "0");
    EXPECT_EQ(*in.value("desc"), "x|cut_marks~1\r\nups");
}

// A line ends with its last value, or with a "|" after it when the tool's record asks
// for one; a "|" inside the last value stays escaped either way.
TEST(ScriptRecord, TheLineEndsAsAsked)
{
    using toolkit::line_end;
    struct row {
        QStringList values;
        line_end end;
        const char* line;
    };
    // An empty value keeps its "~", so {""} gives "k0~", while a record of no items stays "" even
    // when a bar is asked for.
    const row rows[] = {
        {{"1", "", "2"}, line_end::value, "k0~1|k1~|k2~2"},
        {{"1", "", "2"}, line_end::bar, "k0~1|k1~|k2~2|"},
        {{"a|"}, line_end::value, "k0~a~p"},
        {{"a|"}, line_end::bar, "k0~a~p|"},
        {{""}, line_end::value, "k0~"},
        {{}, line_end::value, ""},
        {{}, line_end::bar, ""},
    };
    for (const row& r : rows) {
        script_record out;
        for (int i = 0; i < r.values.size(); ++i)
            out.add(QString("k%1").arg(i), r.values[i]);
        EXPECT_EQ(out.line(r.end).toStdString(), r.line);
        // Both endings must read back to the same values.
        const script_record in = script_record::parse(out.line(r.end));
        ASSERT_EQ(in.items().size(), r.values.size()) << r.line;
        for (int i = 0; i < r.values.size(); ++i)
            EXPECT_EQ(in.items()[i].value, r.values[i]) << r.line;
    }
}
