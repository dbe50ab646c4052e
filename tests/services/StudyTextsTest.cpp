/*
 * Pins the Italian wording StudyTexts gives for intervals and relative dates, each case an offset
 * in seconds from one fixed instant. Interval texts round half up to minutes, hours or days, never
 * below one minute: 89 s reads one minute, 90 s two, and 3599 s still reads 60 minutes. Relative
 * dates use the Rome time zone.
 */
#include "app/services/StudyTexts.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(StudyTextsTest, IntervalTexts) {
    const Instant now = Instant::fromUnixSeconds(1765450800);
    const struct {
        double seconds;
        const char16_t* text;
    } cases[] = {
        {-30, u"tra 1 min"},          {0, u"tra 1 min"},
        {89, u"tra 1 min"},           {90, u"tra 2 min"},
        {600, u"tra 10 min"},         {3599, u"tra 60 min"},
        {3600, u"tra 1 ore"},         {5400, u"tra 2 ore"},
        {86399, u"tra 24 ore"},       {86400, u"tra 1 giorno"},
        {129599, u"tra 1 giorno"},    {129600, u"tra 2 giorni"},
        {8 * 86400, u"tra 8 giorni"}, {36500.0 * 86400, u"tra 36500 giorni"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StudyTexts::intervalText(now.addingSeconds(c.seconds), now), QString::fromUtf16(c.text)) << c.seconds;
    // Without a due instant the interval reads as an em dash.
    EXPECT_EQ(StudyTexts::intervalText(std::nullopt, now), QStringLiteral("\u2014"));
}

TEST(StudyTextsTest, RelativeDatesNameTheLargestCalendarUnit) {
    const QTimeZone rome("Europe/Rome");
    const Instant now = Instant::fromUnixSeconds(1765450800); // Thursday 11 December 2025, 12:00 in Rome
    const double hour = 3600, day = 86400;
    const struct {
        double seconds;
        const char16_t* text;
    } cases[] = {
        {0, u"ora"},
        {30, u"tra 30 secondi"},
        {10 * 60, u"tra 10 minuti"},
        {23 * hour, u"tra 23 ore"}, // tomorrow by the calendar, but not a whole day away
        {day + hour, u"domani"},
        {2 * day, u"dopodomani"},
        {3 * day, u"tra 3 giorni"},
        {8 * day, u"settimana prossima"},
        {21 * day, u"tra 3 settimane"},
        {40 * day, u"mese prossimo"},
        {400 * day, u"anno prossimo"},
        {-day, u"ieri"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StudyTexts::relativeDate(now.addingSeconds(c.seconds), now, rome), QString::fromUtf16(c.text))
            << c.seconds;
}
