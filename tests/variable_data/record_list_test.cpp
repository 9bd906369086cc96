// The records held compactly: each reads back as it was given, and one replaced changes
// that one alone.
#include "variable_data/record_list.h"

#include <gtest/gtest.h>

namespace {

const QStringList texts = {
    QStringLiteral("Ann\tPune"),
    QString(),
    QString::fromUtf8("Caf\xC3\xA9\t\xE6\x97\xA5\xE6\x9C\xAC\t\xF0\x9F\x98\x80"),
    QStringLiteral("((VIP))\t\t"),
    QStringLiteral("last"),
};

TEST(RecordList, HoldsEachRecordAsGiven)
{
    vd::record_list list;
    for (const QString& t : texts)
        list << t;
    ASSERT_EQ(list.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        EXPECT_EQ(list[i], texts[i]) << i;
    EXPECT_EQ(list.value(-1), QString());
    EXPECT_EQ(list.value(texts.size()), QString());
    EXPECT_EQ(list.first(), texts.first());
    QStringList walked;
    for (const QString& record : list)
        walked << record;
    EXPECT_EQ(walked, texts);
    EXPECT_EQ(list.to_list(), texts);
    EXPECT_TRUE(list == texts);
    EXPECT_EQ(vd::record_list(texts), list);
    EXPECT_EQ(list.text_size(), texts.join(QString()).toUtf8().size()); // nothing beside the texts
    list.clear();
    EXPECT_TRUE(list.isEmpty());
}

struct replace_case {
    qsizetype index;
    const char* text;
};

TEST(RecordList, ARecordReplacedChangesThatRecordAlone)
{
    const replace_case cases[] = {
        {0, "A"},                      // shorter, first
        {2, "\xC3\xA9t\xC3\xA9 longer than it was"}, // longer, in the middle
        {4, ""},                       // emptied, last
        {1, "was empty"},
        {3, "((VIP))\t\t"},            // the same
    };
    vd::record_list list(texts);
    QStringList expected = texts;
    for (const replace_case& c : cases) {
        SCOPED_TRACE(c.index);
        list.set(c.index, QString::fromUtf8(c.text));
        expected[c.index] = QString::fromUtf8(c.text);
        EXPECT_EQ(list.to_list(), expected);
    }
}

} // namespace
