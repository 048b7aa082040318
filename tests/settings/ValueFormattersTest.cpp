// The slider texts: seconds in the current locale, points as whole numbers.

#include "Pierwick/settings/ValueFormatters.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace pierwick;

namespace {

// Checks the slider texts by switching Qt's default locale and formatting fixed values;
// LocaleScope keeps a switch from leaking into later tests, as its destructor puts back the
// earlier default.
struct LocaleScope {
    // A default-constructed QLocale copies the current default, and members are initialised before
    // the constructor body, so this holds the old locale.
    QLocale saved;
    explicit LocaleScope(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(saved); }
};

TEST(ValueFormattersTest, SecondsHaveTwoFractionDigitsInTheCurrentLocale) {
    struct Case {
        QLocale locale;
        double value;
        const char* text;
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // 0.125 is exact in binary, a true tie, and goes up to 0.13.
    for (const auto& c :
         {Case{english, 0, "0.00 s"}, Case{english, 0.05, "0.05 s"}, Case{english, 1, "1.00 s"},
          Case{english, 0.125, "0.13 s"}, Case{german, 0.1, "0,10 s"}, Case{german, 1, "1,00 s"}}) {
        LocaleScope scope(c.locale);
        EXPECT_EQ(formatSeconds(c.value), QString::fromUtf8(c.text))
            << c.locale.name().toStdString() << " " << c.value;
    }
}

TEST(ValueFormattersTest, SecondsFollowALaterLocaleChange) {
    LocaleScope english(QLocale(QLocale::English));
    EXPECT_EQ(formatSeconds(0.1), "0.10 s");
    // The destructor of english still restores the locale from before the test.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(formatSeconds(0.1), "0,10 s");
}

TEST(ValueFormattersTest, PointsDropTheFractionWithoutGrouping) {
    LocaleScope german(QLocale(QLocale::German)); // no locale digits or separators
    // 359.9 gives 359, cut and not rounded, and 1500 gets no German "1.500".
    for (auto [value, text] : std::initializer_list<std::pair<double, const char*>>{
             {140, "140 pt"}, {220, "220 pt"}, {359.9, "359 pt"}, {80.5, "80 pt"}, {1500, "1500 pt"}})
        EXPECT_EQ(formatPoints(value), QString::fromUtf8(text)) << value;
}

} // namespace
