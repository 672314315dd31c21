#pragma once

#include "SpokenRuns.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class TVxConfig;

// Recurrence names of reminders; the index is the recurrence code stored with a reminder.
inline constexpr std::array<QStringView, 6> RecurrenceNames { u"Once",   u"Hourly",  u"Daily",
                                                              u"Weekly", u"Monthly", u"Yearly" };

// The code of Name (exact, with letter case); 0 ("Once") for a name outside the table.
[[nodiscard]] int RecurrenceFromName(const QString &Name);
// The name of Index; "Once" for an index outside 0..5, such as the -1 of a list left
// without a selection.
[[nodiscard]] QString RecurrenceName(int Index);

// The section of config.ini that holds the correction records as a list section.
inline constexpr QStringView PronunciationSection = u"PronunciationCorrections";

// One correction record: "enabled;word;pronunciation;match case;whole word", fields read as
// GetDelimField counts them (a missing field is empty).
struct TPronRecord
{
    bool enabled = false; // field 0 is exactly "1"
    QString word; // field 1
    QString pronunciation; // field 2
    bool ignoreCase = false; // field 3 is exactly "0"
    bool wholeWord = false; // field 4 is exactly "1"
};

[[nodiscard]] TPronRecord ParsePronRecord(const QString &Record);
// The record text as the options dialog writes it.
[[nodiscard]] QString FormatPronRecord(const TPronRecord &Record);

// The longest pronunciation a correction may have, in characters. What is read for a word runs
// to a few words, a long title to a line; a thousand characters fill half a page, and a longer
// pronunciation was never meant: it is refused where it is entered and skipped where the list
// is loaded.
inline constexpr qsizetype MaxPronunciationLength = 1000;
[[nodiscard]] bool PronunciationFits(const QString &Pronunciation);
// The records of Records whose pronunciation fits, in order; Refused receives where the others
// stand in Records.
[[nodiscard]] QStringList FittingPronunciations(const QStringList &Records,
                                                QList<qsizetype> *Refused);
// What the user is told of a pronunciation that does not fit.
[[nodiscard]] QString PronunciationTooLongText();

// Leads positions in corrected text back to the original, so that the caret follows the
// word being spoken even where a correction changed the length of the text. Only the
// corrections are kept, a few numbers each: the text between two is original text,
// character for character.
class TPronunciationMap
{
public:
    // A pronunciation that stands for the original span it replaced. One of length 0 marks
    // where the original text goes on after a span that was deleted.
    struct TReplacement
    {
        qint32 outStart = 0;
        qint32 outLen = 0;
        qint32 origStart = 0;
        qint32 origLen = 0;

        friend bool operator==(const TReplacement &, const TReplacement &) = default;
    };

    TPronunciationMap() = default;
    explicit TPronunciationMap(qsizetype Length);
    TPronunciationMap(std::vector<TReplacement> Replacements, qsizetype OutLength,
                      qsizetype OrigLength);

    // Where the character at Pos came from: inside a pronunciation, the start of the
    // original span it replaced. Positions at or past the end map to the original's end.
    [[nodiscard]] qsizetype originalPosition(qsizetype Pos) const;
    // Where a span ending at Pos ends in the original: when its last character belongs to a
    // pronunciation, the end of the original span that pronunciation replaced.
    [[nodiscard]] qsizetype originalEnd(qsizetype Pos) const;

    [[nodiscard]] const std::vector<TReplacement> &replacements() const { return m_replacements; }
    [[nodiscard]] qsizetype outLength() const { return m_outLength; }
    [[nodiscard]] qsizetype origLength() const { return m_origLength; }

    friend bool operator==(const TPronunciationMap &, const TPronunciationMap &) = default;

private:
    // Where the character at Pos came from; After: judged as the end of a span.
    [[nodiscard]] qsizetype original(qsizetype Pos, bool After) const;

    std::vector<TReplacement> m_replacements;
    qsizetype m_outLength = 0;
    qsizetype m_origLength = 0;
};

struct TPronunciationResult
{
    QString text;
    TPronunciationMap map;
    // The text was cut at CorrectedTextLimit: what follows is not read.
    bool cut = false;
};

// How long the whole-text pass lets a text of Length characters grow: twice as long, and
// sixteen million characters more. Corrections that lengthen every word stay far below it;
// only a list that multiplies the text, its records reading each other's pronunciations, meets
// it.
[[nodiscard]] constexpr qsizetype CorrectedTextLimit(qsizetype Length)
{
    return 2 * Length + (qsizetype(1) << 24);
}

// The enabled records applied to Text in list order, each on the result of the ones before,
// a piece of the text at a time as a voice asks for it: the runs are exactly the text and the
// map ApplyPronunciations gives, and take time linear in the text for a given list. Each call
// corrects a piece of some tens of thousands of characters, or makes the next few thousand of a
// stretch the records swell, which is read through them a slice at a time: what is held stays
// within a bound set by the list, however much the records make of the text. Text and the list
// are kept, so the corrections may be read on another thread.
class TPronunciationRuns final : public orv::system::SpokenRuns
{
public:
    TPronunciationRuns(const QString &Text, const QStringList &Records);
    ~TPronunciationRuns() override;

    [[nodiscard]] const QString &source() const override;
    bool next(std::vector<Run> &Runs) override;
    // Whether the corrected text may hold '<', '&' or '>', which a voice reading XML takes
    // for markup: the whole text is looked at.
    [[nodiscard]] bool MayHoldMarkup() const;

private:
    struct TState;
    std::unique_ptr<TState> m_state;
    bool m_markup = false;
};

// Applies the enabled records to Text in list order, each on the result of the ones before.
// Runs in time linear in the text for a given list, a piece of the text at a time, and makes at
// most CorrectedTextLimit characters: the text is cut there (at a correction's edge). Cancel,
// when given, is looked at between pieces and may be set from another thread: once it holds,
// the pass ends early with an empty result.
[[nodiscard]] TPronunciationResult ApplyPronunciations(const QString &Text,
                                                       const QStringList &Records,
                                                       const std::atomic<bool> *Cancel = nullptr);

// Applies one record to the whole of Result, continuing its map. Applying every record of a
// list this way gives exactly what ApplyPronunciations gives.
void ApplyPronunciationRecord(TPronunciationResult &Result, const QString &Record);

// The process-wide correction list. Created at start-up, after the configuration store,
// by CreatePronunciationList and freed by FreePronunciationList at shut-down.
extern std::unique_ptr<QStringList> mssPron;

void CreatePronunciationList(const TVxConfig &Config);
void FreePronunciationList();

// The records of the configuration's section; one whose pronunciation does not fit is skipped
// with a line in the log, and stays in the section until the list is saved.
[[nodiscard]] QStringList LoadPronunciations(const TVxConfig &Config);
void SavePronunciations(TVxConfig &Config, const QStringList &Records);
