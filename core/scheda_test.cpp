// The debtor card's notes lines.
#include "core/scheda.h"

#include <gtest/gtest.h>

namespace {

// The notes of a card broken into lines.
TEST(RigheNote, BreaksAtLineBreaksWrapsAtBlanksAndCutsLongWords)
{
    const QString long200 = QString(QStringLiteral("ABCDEFGHIJ")).repeated(20);
    const QString words = QString(QStringLiteral("parola ")).repeated(20).trimmed();   // 139 characters
    // 93 characters, past the default width of 90: the wrap goes back to the only blank, and the
    // 88 left fit one line uncut.
    const QString spaced = QStringLiteral("aaaa ") + QString(88, QLatin1Char('b'));   // the blank at 4
    const struct {
        const char *name;
        QString notes;
        // Expected size of each line, in order; {} means no lines at all, where {0} would be one
        // empty line.
        QList<int> lengths;
    } cases[] = {
        {"empty", QString(), {}},
        {"three lines, the second empty", QStringLiteral("uno\r\n\r\ndue"), {3, 0, 3}},
        {"200 without blanks", long200, {90, 90, 20}},
        {"words", words, {90, 48}},   // 13 words fill 90 exactly
        {"a long word after a short one", spaced, {4, 88}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines = core::righeNote(c.notes);
        QList<int> lengths;
        for (const QString &l : lines)
            lengths.append(int(l.size()));
        EXPECT_EQ(lengths, c.lengths);
    }
    // A cut inside a word drops no character, whereas a wrap consumes its blank.
    EXPECT_EQ(core::righeNote(long200).join(QString()), long200);
    // Words one blank apart: the wrap at index 90 skips that blank, leaving 139 - 91 = 48.
    for (const QString &l : core::righeNote(words))
        EXPECT_FALSE(l.startsWith(' ') || l.endsWith(' ')) << l.toStdString();
}

} // namespace
