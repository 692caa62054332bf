// The report choice: range codes, the input check before an upload and the
// [SalesSetting] round trip.
#include <gtest/gtest.h>

#include "sales/choice.h"

using namespace sales;

// Accepted codes come back without surrounding blanks but otherwise as typed, so "0100" keeps its
// zero. Length and value are separate limits: "000001" fails for its six digits although its value
// is 1, and "32768" fails by value although it has five.
TEST(SalesChoice, RangeCodesAreOneToFiveDigitsUpTo32767)
{
    struct Case {
        const char* in;
        // Null marks an input for which rangeCode must return no value.
        const char* out;
    };
    const Case cases[] = {
        {"5", "5"},      {" 7 ", "7"},       {"0100", "0100"},   {"32767", "32767"},  {"0", "0"},       {"", nullptr},
        {"  ", nullptr}, {"abc", nullptr},   {"5.4", nullptr},   {"&H10", nullptr},   {"1e3", nullptr}, {"-5", nullptr},
        {"+5", nullptr}, {"40000", nullptr}, {"32768", nullptr}, {"000001", nullptr}, {"1 2", nullptr},
    };
    for (const Case& c : cases) {
        auto r = rangeCode(c.in);
        if (c.out)
            EXPECT_EQ(r.value_or("<none>"), c.out) << "'" << c.in << "'";
        else
            EXPECT_FALSE(r.has_value()) << "'" << c.in << "'";
    }
}

TEST(SalesChoice, RangeGroupFollowsTheClicks)
{
    RangeGroup g;
    g.setValue(1);
    EXPECT_EQ(g.option, RangeOption::All);
    g.selectRange();
    EXPECT_EQ(g.option, RangeOption::Range);
    g.setValue(0);
    EXPECT_EQ(g.option, RangeOption::None);
    g.selectAll();
    EXPECT_TRUE(g.ticked());
    // 2 is the grey state of a box. It counts as not ticked, even straight after selectAll had
    // ticked the group.
    g.setValue(2);
    EXPECT_FALSE(g.ticked());
}

TEST(SalesChoice, InputCheck)
{
    // Ticks the X1 department range and nothing else, so the result of a case depends on the two
    // texts and the model.
    auto withDept = [](const char* from, const char* to) {
        SalesChoice c;
        c.x1Dept.selectRange();
        c.x1Dept.from = from;
        c.x1Dept.to = to;
        return c;
    };
    struct Case {
        SalesChoice choice;
        const char* model;
        InputCheck result;
        // The group is named for FromAboveTo; the other results, BadNumber among them, leave it
        // empty.
        const char* group;
    };
    SalesChoice none;
    SalesChoice x2ClerkOnly;
    x2ClerkOnly.x2Clerk = 1;
    SalesChoice x2PluBad;
    x2PluBad.x2Plu.selectRange();
    x2PluBad.x2Plu.from = "9";
    x2PluBad.x2Plu.to = "1";
    SalesChoice grey;
    grey.x1Trans = 2;
    // From and To are compared as numbers. As text "5" would sort after "20" and "12" before "5",
    // so the first case would be refused and the fourth accepted.
    const Case cases[] = {
        {withDept("5", "20"), "RQ-K716U", InputCheck::Ok, ""},
        {withDept("7", "7"), "RQ-K716U", InputCheck::Ok, ""},
        {withDept(" 7 ", "9"), "RQ-K716U", InputCheck::Ok, ""},
        {withDept("12", "5"), "RQ-K716U", InputCheck::FromAboveTo, "X1Dept"},
        {withDept("", "5"), "RQ-K716U", InputCheck::BadNumber, ""},
        {withDept("5.4", "9"), "RQ-K716U", InputCheck::BadNumber, ""},
        {withDept("1", "40000"), "TW-M880V", InputCheck::BadNumber, ""},
        {withDept("5", "20"), "RQ-K517V", InputCheck::NotSalesModel, ""},
        {none, "RQ-K716U", InputCheck::NothingTicked, ""},
        {grey, "RQ-K716U", InputCheck::NothingTicked, ""},
        {x2ClerkOnly, "RQ-K716U", InputCheck::Ok, ""},
        {x2ClerkOnly, "RQ-K516U", InputCheck::NothingTicked, ""},  // hidden there
        {x2PluBad, "RQ-K716U", InputCheck::FromAboveTo, "X2PLU"},
    };
    // The case is copied so that checkInputData gets a choice that is not const and the table
    // stays as written.
    for (Case c : cases) {
        auto r = checkInputData(c.choice, c.model);
        EXPECT_EQ(r.result, c.result) << c.model << " " << c.choice.x1Dept.from << "-" << c.choice.x1Dept.to;
        EXPECT_EQ(r.group, c.group);
    }
}

TEST(SalesChoice, SettingsLoad)
{
    SalesChoice c;
    SalesDivisors d;
    // "NULL" and an empty value both count as no setting, and the false return tells the caller
    // so.
    EXPECT_FALSE(applySalesSetting(c, d, "X1Trans", "NULL"));
    EXPECT_FALSE(applySalesSetting(c, d, "X1Trans", ""));
    EXPECT_TRUE(applySalesSetting(c, d, "X1Trans", "1"));
    EXPECT_EQ(c.x1Trans, 1);
    // 7 is no state of a box, so the field stays at 0.
    applySalesSetting(c, d, "X2Clerk", "7");
    EXPECT_EQ(c.x2Clerk, 0);
    applySalesSetting(c, d, "X1Dept", "10-20");
    EXPECT_TRUE(c.x1Dept.ticked());
    EXPECT_EQ(c.x1Dept.option, RangeOption::Range);
    EXPECT_EQ(c.x1Dept.from, "10");
    EXPECT_EQ(c.x1Dept.to, "20");
    applySalesSetting(c, d, "X2Dept", "all");
    EXPECT_EQ(c.x2Dept.option, RangeOption::All);
    applySalesSetting(c, d, "X1Plu", "ALL");  // compared with case
    EXPECT_FALSE(c.x1Plu.ticked());
    applySalesSetting(c, d, "X2Plu", "false");
    EXPECT_FALSE(c.x2Plu.ticked());

    struct Div {
        const char* key;
        const char* value;
        int amount, qty;
    };
    // An amount divisor of 0 or 5 ends up as 1, and so does a quantity divisor. As a divisor 1
    // leaves figures unchanged, and 0 must not get through.
    const Div divs[] = {{"TAB", "100", 100, 1},      {"TAB", "0", 1, 1},    {"TAB", "5", 1, 1},
                        {"FraQty", "1000", 1, 1000}, {"FraQty", "5", 1, 1}, {"FraQty", "0", 1, 1}};
    for (const Div& v : divs) {
        // New divisors for each case, so that a value from the case before cannot pass for a
        // result.
        SalesDivisors dv;
        applySalesSetting(c, dv, v.key, v.value);
        EXPECT_EQ(dv.AmountDivisor, v.amount) << v.key << "=" << v.value;
        EXPECT_EQ(dv.QtyDivisor, v.qty) << v.key << "=" << v.value;
    }
}

TEST(SalesChoice, SettingsStore)
{
    SalesChoice c;
    SalesDivisors d{10, 1000};
    c.x1Trans = 1;
    c.x1Dept.selectRange();
    c.x1Dept.from = "10";
    c.x1Dept.to = "20";
    c.x2Dept.setValue(1);
    c.x1Plu.selectRange();
    // A range from 0 is stored as "false", the fifth value below. The X2 PLU range fails for its
    // order, 30 above 20, and is the tenth.
    c.x1Plu.from = "0";
    c.x1Plu.to = "20";
    c.x2Plu.selectRange();
    c.x2Plu.from = "30";
    c.x2Plu.to = "20";
    std::vector<std::string> values;
    for (auto key : kSalesSettingKeys)
        values.push_back(salesSettingValue(c, d, key));
    EXPECT_EQ(values,
              (std::vector<std::string>{"1", "0", "0", "10-20", "false", "0", "0", "0", "all", "false", "10", "1000"}));
    // what was stored loads back to the same choice
    SalesChoice back;
    SalesDivisors bd;
    // Keys and values pair up by index. "false" must load with a true return as well, since it is
    // a stored value and not a missing one.
    for (std::size_t i = 0; i < kSalesSettingKeys.size(); ++i)
        ASSERT_TRUE(applySalesSetting(back, bd, kSalesSettingKeys[i], values[i]));
    EXPECT_EQ(back.x1Dept.from, "10");
    EXPECT_EQ(back.x1Dept.option, RangeOption::Range);
    EXPECT_EQ(back.x2Dept.option, RangeOption::All);
    EXPECT_EQ(bd.AmountDivisor, 10);
    EXPECT_EQ(bd.QtyDivisor, 1000);
}
