// Markers, system variables, conditions and the functions over all records.
#include "variable_data/template_eval.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// Rows are tab-separated in heading order. Row 0 is the fixture's current record; later rows add a
// name in double round brackets, "pune" in lower case and "abc" where a number would be expected.
std::shared_ptr<vd::record_store> people()
{
    return std::make_shared<vd::record_store>(
        QStringList{"Name", "City", "Amount", "Qty"},
        QStringList{"Müller\tPune\t1234567.89\t5", "O'Neil ((VIP))\tDelhi\t12.5\t10", "Smith\tpune\tabc\t9",
                    "Zoë\tMumbai\t7\tabc"});
}

// GoogleTest builds a fresh fixture per test, so changes to ctx don't leak between tests. Within
// one test they do persist, and later expectations build on earlier assignments, so the order of
// statements matters.
struct SubstitutionTest : ::testing::Test {
    vd::eval_context ctx;
    void SetUp() override
    {
        ctx.set_records(people());
        ctx.set_record(ctx.records->filedata()[0]);
    }
    std::string eval(const QString& text) { return vd::evaluate(ctx, text).toStdString(); }
};

TEST_F(SubstitutionTest, FieldsKonstantsAndVariables)
{
    // This replaces the current record but leaves the store and its headings as they were. With
    // three values under four headings, "Qty" lies past the end of the record.
    ctx.set_record("x\ty\t12.50");
    EXPECT_EQ(eval("Total: [Amount] EUR"), "Total: 12.50 EUR");
    EXPECT_EQ(eval("[Qty]|[Missing]|"), "||"); // a short record and an unknown name give ""
    ctx.set_records({});
    ctx.set_record({});
    EXPECT_EQ(eval("Total: [Amount] EUR"), "Total:  EUR");

    ctx.set_records(people());
    ctx.set_record(ctx.records->filedata()[1]);
    EXPECT_EQ(eval("[CITY]"), "Delhi");
    ctx.konstant.insert("City", "Konst");
    EXPECT_EQ(eval("[city]"), "Konst"); // a konstant hides the column
    ctx.vars.insert("CITY", "Var");
    EXPECT_EQ(eval("[City]"), "Var"); // a variable hides both
    ctx.vars.insert("$page", "mine");
    ctx.sheet_no = 4;
    EXPECT_EQ(eval("[$page]"), "mine"); // and system variables too

    // The rule is the reverse of the one for headings, where the first of two names differing in
    // letter case wins: "price", inserted second, answers for both spellings.
    ctx.konstant.insert("Price", "10");
    ctx.konstant.insert("price", "12");
    EXPECT_EQ(eval("[Price]/[PRICE]"), "12/12"); // the later row counts
}

TEST(MarkerNames, NameTheFirstHeadingEqualIgnoringCase)
{
    // A few headings and many, where two differ only in letter case: a marker names the
    // first of them, however it is written.
    for (const int extra : {0, 40}) {
        // "NAME" holds "second" in column 2, yet no marker reaches it because "Name" comes before
        // it. "name2" checks that a longer name with the same beginning is still told apart.
        QStringList head{"Name", "NAME", "City", "name2"};
        QString record = "first\tsecond\tPune\tn2";
        for (int i = 0; i < extra; ++i) {
            head << "col" + QString::number(i);
            record += "\tv" + QString::number(i);
        }
        vd::eval_context ctx;
        ctx.set_records(std::make_shared<vd::record_store>(head, QStringList{record}));
        ctx.set_record(record);
        // column_of counts from 1, which leaves 0 free to mean that no heading matches. The name
        // is compared untrimmed, so "Name " with its trailing blank gives 0.
        EXPECT_EQ(ctx.records->column_of("NAME"), 1) << extra;
        EXPECT_EQ(ctx.records->column_of("nAmE"), 1) << extra;
        EXPECT_EQ(ctx.records->column_of("city"), 3) << extra;
        EXPECT_EQ(ctx.records->column_of("Name "), 0) << extra;
        EXPECT_EQ(ctx.records->column_of(""), 0) << extra;
        EXPECT_EQ(vd::evaluate(ctx, "[NAME]/[name]/[CITY]/[Name2]").toStdString(), "first/first/Pune/n2") << extra;
        if (extra > 0) {
            EXPECT_EQ(vd::evaluate(ctx, "[COL39]|[col0]").toStdString(), "v39|v0");
        }
    }
}

TEST_F(SubstitutionTest, SystemVariablesAndFunctionsIgnoreLetterCase)
{
    // "$card" reads cv and "$page" reads sheet_no; page_no, which "$number" uses, is separate from
    // both.
    ctx.cv = 7;
    ctx.sheet_no = 3;
    EXPECT_EQ(eval("[$CARD]/[$Card]/[$page]/[$PaGe]"), "7/7/3/3");
    // A system name must match in full and with its "$": a longer name, a shorter one and the bare
    // word each give an empty value.
    EXPECT_EQ(eval("[$cards]|[$car]|[card]"), "||");
    EXPECT_EQ(eval("@@UPPER{ab} @@Lower{CD} @@count_ALL{City}"), "AB cd " + vd::evaluate(ctx, "@@count_all{City}").toStdString());
    // A function name must also match in full, but here the unknown call stays in the text as
    // written, whereas an unknown marker disappears.
    EXPECT_EQ(eval("@@uppers{ab}"), "@@uppers{ab}");
}

TEST_F(SubstitutionTest, MarkerScan)
{
    ctx.konstant.insert("name3", "third");
    ctx.cv = 3;
    // The inner marker is resolved first: "[$card]" becomes 3, which forms "[name3]", and that
    // finds the konstant.
    EXPECT_EQ(eval("[name[$card]]"), "third");
    // The two unpaired cases differ. A closing marker without an opening one drops the text before
    // it along with itself, while an opening marker without a closing one leaves the text
    // unchanged.
    EXPECT_EQ(eval("abc]def"), "def");
    EXPECT_EQ(eval("abc[def"), "abc[def");
    EXPECT_EQ(eval("[]"), "");
    ctx.sheet_no = 2;
    EXPECT_EQ(eval("[$PAGE]"), "2");

    // Other markers; a value holding its own marker stops after a bounded number of passes.
    ctx.v_start = "{{";
    ctx.v_end = "}}";
    EXPECT_EQ(eval("<{{City}}>"), "<Pune>");
    // With the same string for both ends, occurrences pair up from the left: the first "<" opens,
    // the second closes. A lone one has no partner and stays as text.
    ctx.v_start = ctx.v_end = "<";
    EXPECT_EQ(eval("<City< and <Name<"), "Pune and Müller");
    EXPECT_EQ(eval("a < b"), "a < b");
    ctx.v_start = "{{";
    ctx.v_end = "}}";
    ctx.konstant.insert("loop", "{{loop}}x");
    // The result is checked just for not being empty, so the limit on passes can change without
    // breaking this test.
    EXPECT_FALSE(vd::evaluate(ctx, "{{loop}}").isEmpty());
}

TEST_F(SubstitutionTest, RunningNumber)
{
    ctx.page_no = 7;
    // digits is a string because it selects a style as well as a width: "4" pads 7 to "0007",
    // while "R" and "r" give Roman numerals in that letter case.
    ctx.numbering.digits = "4";
    EXPECT_EQ(eval("[$number]"), "0007");
    ctx.numbering.digits = "R";
    EXPECT_EQ(eval("[$number]"), "VII");
    ctx.numbering.digits = "r";
    EXPECT_EQ(eval("[$auto]"), "vii");
    ctx.numbering.digits = "1";
    EXPECT_EQ(eval("[$number+2] [$number-2]"), "9 9"); // the sign after $number only selects the form
    // The page form puts " of " and pg_qty after the number and a blank before the suffix. Without
    // of_pages the suffix follows the number directly, as in "015S" below.
    ctx.numbering.of_pages = true;
    ctx.numbering.pg_qty = "20";
    ctx.numbering.suffix_text = "S";
    ctx.numbering.prefix_text = "No. ";
    EXPECT_EQ(eval("[$number]"), "No. 7 of 20 S");
    ctx.numbering.of_pages = false;
    ctx.numbering.digits = "3";
    ctx.numbering.skip = "5";
    ctx.page_no = 11;
    EXPECT_EQ(eval("[$enumber]"), "No. 015S");
    EXPECT_EQ(eval("[$prefix]|[$suffix]"), "No. |S");
}

TEST_F(SubstitutionTest, CommandsChangeTheNumberingState)
{
    ctx.page_no = 5;
    ctx.numbering.digits = "1";
    ctx.numbering.skip = "2";
    // Commands leave no text of their own and act from left to right on state that outlives the
    // call. The number goes 5 to 6, back to 5 after it is printed, to 7 by the skip of 2, and back
    // to 5. The save then holds 5 while two steps reach 7, so printing before and after the
    // restore gives "75".
    EXPECT_EQ(eval("[$+1][$number]"), "6");
    EXPECT_EQ(eval("[$number][$-1]"), "6");
    EXPECT_EQ(eval("[$skip][$number]"), "7");
    EXPECT_EQ(eval("[$skip-][$number]"), "5");
    EXPECT_EQ(eval("[$save][$+1][$+1][$number][$restore][$number]"), "75");
    EXPECT_EQ(eval("[$counter=5]"), "5");
    EXPECT_EQ(eval("[$counter+1]"), "6");
    EXPECT_EQ(eval("[$counter]"), "6");
    EXPECT_EQ(eval("[$counter-1]"), "7"); // the sign only selects the form
    ctx.counter = INT64_MAX;
    EXPECT_EQ(eval("[$counter+5]"), "9223372036854775807"); // saturates
}

TEST_F(SubstitutionTest, PagesSetsRowsAndColumns)
{
    // With sets of 4, sheet 5 opens set 2 as its page 1. The front and back labels depend on pairs
    // of sheets instead, so sheet 5 is "3 Front".
    ctx.numbering.pg_set = "4";
    std::string fb, set, setpage;
    for (int page = 1; page <= 5; ++page) {
        ctx.sheet_no = page;
        fb += eval("[$pagefb],");
        set += eval("[$set]");
        setpage += eval("[$setpage]");
    }
    EXPECT_EQ(fb, "1 Front,1 Back,2 Front,2 Back,3 Front,");
    EXPECT_EQ(set, "11112");
    EXPECT_EQ(setpage, "12341");
    // A negative set size divides as any other; only a size of 0 gives no set.
    ctx.numbering.pg_set = "-2";
    // 3 / -2 is -1.5 and gives -1, which agrees with rounding up, as 5 / 4 gives set 2 above.
    ctx.sheet_no = 3;
    EXPECT_EQ(eval("[$set]"), "-1");
    ctx.numbering.pg_set = "0";
    EXPECT_EQ(eval("[$set]"), "");

    ctx.numbering.rows = "3";
    ctx.numbering.cols = "4";
    // The position stays at 1,1 while the starting corner changes. "BL" returns it unchanged; "TR"
    // mirrors both axes in the grid of 3 by 4: 3 - 1 + 1 = 3 and 4 - 1 + 1 = 4.
    ctx.shr = 1;
    ctx.shc = 1;
    ctx.numbering.start = "BL";
    EXPECT_EQ(eval("[$row],[$col]"), "1,1");
    ctx.numbering.start = "TR";
    EXPECT_EQ(eval("[$row],[$col]"), "3,4");

    // cv counts from 1 into auto_number, so card 2 takes the value 5, padded to "005". Card 9 is
    // past the two entries and gives an empty text, without even the prefix and suffix.
    ctx.cv = 2;
    ctx.auto_number = {1, 5};
    ctx.numbering.digits = "3";
    ctx.numbering.prefix_text = "No. ";
    ctx.numbering.suffix_text = "/A";
    EXPECT_EQ(eval("[$stack]"), "No. 005/A");
    ctx.cv = 9;
    EXPECT_EQ(eval("[$stack]"), "");

    ctx.input_file = "/jobs/card.pdf";
    ctx.pdf_out = "/data/card_people_variable.pdf";
    ctx.data_file = "/data/people.txt";
    EXPECT_EQ(eval("[$infile] [$outfile] [$datafile]"), "card.pdf card_people_variable.pdf people.txt");
}

TEST_F(SubstitutionTest, AllJoinsTheRecord)
{
    // The trailing tab stands for an empty third value, which keeps its place in the joined text
    // as the final "|".
    ctx.set_records(std::make_shared<vd::record_store>(QStringList{"a", "b", "c"}, QStringList{"A\tB\t"}));
    ctx.set_record("A\tB\t");
    EXPECT_EQ(eval("[$all]"), "A|B|");
}

TEST_F(SubstitutionTest, RecordValuesAreLiteralText)
{
    ctx.set_records(std::make_shared<vd::record_store>(
        QStringList{"Name", "City"}, QStringList{"@@upper{x}\t[City]", "a~b}\tParis^x", "a=b\t<>", "((VIP))\t}"}));
    ctx.set_record(ctx.records->filedata()[0]);
    EXPECT_EQ(eval("[Name] @@upper{[Name]}"), "@@upper{x} @@UPPER{X}");
    EXPECT_EQ(eval("[City]"), "[City]"); // a marker in a value is not read
    // variable_value resolves the markers now, against the current record, and its result keeps
    // the record's text marked as literal. Otherwise the "[City]" inside it would be read as a
    // marker when "[v]" is evaluated.
    ctx.vars.insert("v", vd::variable_value(ctx, "[Name]/[City]"));
    EXPECT_EQ(eval("[v]"), "@@upper{x}/[City]"); // still literal where the variable is used
    ctx.set_record(ctx.records->filedata()[1]);
    EXPECT_EQ(eval("@@left{[Name]~3}"), "a~b"); // "~" and "}" in a value break nothing
    // "^" in a value does not make alternatives.
    EXPECT_FALSE(vd::get_filter(ctx, "[City]=Paris"));
    EXPECT_FALSE(vd::get_filter(ctx, "[City]=x^Paris"));
    EXPECT_TRUE(vd::get_filter(ctx, "[City]=Paris^x^[City]"));
    ctx.set_record(ctx.records->filedata()[2]);
    // Operators in values do not split the condition.
    EXPECT_TRUE(vd::get_filter(ctx, "[Name]=[Name]"));
    EXPECT_FALSE(vd::get_filter(ctx, "[City]=x"));
    EXPECT_TRUE(vd::get_filter(ctx, "[City]<>x"));
    EXPECT_EQ(eval("@@if{[Name]=[Name]~y~n}@@if{[City]=x~y~n}"), "yn");
    ctx.set_record(ctx.records->filedata()[3]);
    // Double round brackets in a value stand for square ones. restore_brackets converts them on
    // the evaluated text, after the scan for markers is over.
    EXPECT_EQ(vd::restore_brackets(vd::evaluate(ctx, "[Name] @@upper{[City]}")).toStdString(), "[VIP] }");
}

struct condition_case {
    const char* condition;
    bool expected;
};

// GoogleTest finds this overload through the namespace of condition_case, so the two must stay
// together. Without it, the struct's raw bytes would be printed, pointer included.
void PrintTo(const condition_case& c, std::ostream* os)
{
    // Test names carry this text: letters and digits only.
    for (const char* p = c.condition; *p; ++p)
        *os << (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
}

class Conditions : public ::testing::TestWithParam<condition_case> {};

TEST_P(Conditions, HoldAsDocumented)
{
    vd::eval_context ctx;
    ctx.set_records(std::make_shared<vd::record_store>(QStringList{"City", "Name"}, QStringList{"paris\t", "x\ty"}));
    ctx.set_record("paris\t");
    EXPECT_EQ(vd::get_filter(ctx, QString::fromUtf8(GetParam().condition)), GetParam().expected)
        << GetParam().condition;
}

// Text without an operator holds. Order is by text, not number: "5<=10" fails because "5" sorts
// after "1", and "10<9" holds for the same reason. "^" on the right separates alternatives, with
// blanks counting as part of them. A left side that contains "^" must match a contiguous run of
// alternatives, so "a^b" is found in "a^b^c" but "a^c" is not.
const condition_case condition_cases[] = {
    {"", true},
    {"abc", true},
    {"05<=10", true},
    {"5<=10", false},
    {"b>=a", true},
    {"b=>a", true},
    {"b>a", true},
    {"a>a", false},
    {"a>=A", true},
    {"x=y^x^z", true},
    {"X=y^x", true},
    {"x<>y^z", true},
    {"x=xy", false},
    {"x=y ^ x", false},
    {"a^b=a^b^c", true},
    {"b^c=a^b^c", true},
    {"a^c=a^b^c", false},
    {"a<>b", true},
    {"a=>b", false},
    {"a=b=a", false},
    {"[City]=Paris", true},
    {"[City]=Rome^Paris", true},
    {"@@upper{[City]}=PARIS", true},
    {"[Name]=", true},
    {"[Name]<>", false},
    {"[Nobody]=", true},
    {"10<9", true},
};
INSTANTIATE_TEST_SUITE_P(Table, Conditions, ::testing::ValuesIn(condition_cases));

TEST(CountingFunctions, CountOverTheRecords)
{
    vd::eval_context ctx;
    // Text that is not a number adds 0 to a total: records 1 to 3 give 1.5 + 2 + 0 = 3.5. Bounds
    // count from 1, and a range reaching outside the records, such as -5 to 99, is cut to those
    // present.
    ctx.set_records(std::make_shared<vd::record_store>(
        QStringList{"City", "Qty", "Amount"},
        QStringList{"Pune\t5\t1.5", "Delhi\t10\t2", "pune\t9\tabc", "Mumbai\tabc\t"}));
    // The operator is an argument of its own and must match exactly: "=>" and " = " count nothing
    // here, though conditions accept "=>". count_all groups without regard to letter case, under
    // the first spelling and in order of first appearance. For "Qty" above 8, both counts are 2,
    // but that doesn't tell them apart: number order admits 10 and 9, text order would admit "9"
    // and "abc".
    const std::pair<const char*, const char*> cases[] = {
        {"@@count{City~=~Pune}", "2"},
        {"@@count{City~<>~Pune}", "2"},
        {"@@count{City~<~E}", "1"},
        {"@@count{City~=>~Pune}", "0"},
        {"@@count{City~ = ~Pune}", "0"},
        {"@@count_val{Qty~>~8}", "2"},
        {"@@count{Qty~>~8}", "2"},
        {"@@count_val{Qty~=~0}", "1"},
        {"@@count{Town~=~}", "4"},
        {"@@count{Town~=~Pune}", "0"},
        {"@@count_all{City~(~: ~)}", "(Pune: 2)|(Delhi: 1)|(Mumbai: 1)"},
        {"@@count_all{City}", "Pune2|Delhi1|Mumbai1"},
        {"@@total{Amount~1~3}", "3.5"},
        {"@@total{Amount~2~3}", "2"},
        {"@@total{Amount}", "1.5"},   // no first record and no end: record 1 alone
        {"@@total{Amount~2}", "0"},    // an end of 0 after the first record: nothing
        {"@@total{Amount~1~0}", "1.5"},
        {"@@total{Town}", "0"},
        {"@@total{Amount~-5~99}", "3.5"},
        {"@@total{Amount~1~-1}", "0"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(vd::evaluate(ctx, input).toStdString(), expected) << input;

    // Results are kept for the run; new records forget them.
    ctx.set_records(std::make_shared<vd::record_store>(QStringList{"City"}, QStringList{"Pune"}));
    // This call is written exactly as in the table above, where it gave 2, so a result kept from
    // the old records would show up here.
    EXPECT_EQ(vd::evaluate(ctx, "@@count{City~=~Pune}"), "1");
    vd::eval_context empty;
    EXPECT_EQ(vd::evaluate(empty, "@@count{City~=~}"), "0");
    EXPECT_EQ(vd::evaluate(empty, "@@count_all{City}"), "");
    EXPECT_EQ(vd::evaluate(empty, "@@total{City~0~0}"), "0");
}

} // namespace

struct result_case {
    const char* record; // Name, City
    const char* text;
    const char* expected;
};

class FunctionResults : public ::testing::TestWithParam<result_case> {};

// A function's result is read again (it may form a call or an operator), while what a
// record value brought into it stays literal text.
TEST_P(FunctionResults, AreReadAgainButRecordValuesStayLiteral)
{
    const result_case& c = GetParam();
    vd::eval_context ctx;
    ctx.set_records(std::make_shared<vd::record_store>(QStringList{"Name", "City"}, QStringList{c.record}));
    // Both calls are needed: the store supplies the headings that markers are looked up in, and
    // the current record supplies the values.
    ctx.set_record(c.record);
    EXPECT_EQ(vd::evaluate(ctx, QString::fromUtf8(c.text)).toStdString(), c.expected) << c.text;
}

// chr{64} is "@", so "@@chr{64}@upper{x}" turns into "@@upper{x}", which is read again and gives
// "X". The last case builds the same kind of text, but its first "@" comes from the record, so no
// call is formed and the text stays.
INSTANTIATE_TEST_SUITE_P(Table, FunctionResults,
                         ::testing::Values(result_case{"x\ty", "@@if{@@left{a=b~3}~y~n}", "n"},
                                           result_case{"x\ty", "@@if{@@left{a=a~3}~y~n}", "y"},
                                           result_case{"x\ty", "@@@chr{64}upper{x}", "X"},
                                           result_case{"x\ty", "@@chr{64}@upper{x}", "X"},
                                           result_case{"x\ty", "@@upper{@@lower{@}}@upper{q}", "Q"},
                                           // A value that looks like a call or a condition stays as it is.
                                           result_case{"@@upper{x}\ty", "@@lower{[Name]}", "@@upper{x}"},
                                           // "=" from the value is no operator: the call stays as written.
                                           result_case{"a=a\ty", "@@if{@@left{[Name]~3}~y~n}", "@@if{a=a~y~n}"},
                                           result_case{"a}b~c\ty", "@@upper{[Name]}!", "A}B~C!"},
                                           result_case{"@\ty", "@@left{[Name]~1}@upper{q}", "@@upper{q}"}));
