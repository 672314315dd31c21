/*
 * Tests the band's toolbar window against a fake browser, the machine's real voices and a
 * temporary program folder, all supplied by BandFixture. Each test sets options in AppConfig and
 * the fake page before calling open(), because the window reads them when it is built. It then
 * triggers a command and waits with runToIdle or pumpUntil. Results are checked in the text given
 * to the speech object, the files left in the output folder, the texts of message boxes answered
 * by acceptBox, and stored settings. Parametrized suites vary the page, the cause of a refusal,
 * what already stands at the output name, and how the encoder ends.
 */
#include "BandFixture.h"
#include "CaseName.h"
#include "EventPump.h"
#include "FileBytes.h"
#include "ProductLinks.h"
#include "Pronunciation.h"
#include "SinkRecorder.h"
#include "StandInEncoder.h"
#include "SwellingCorrection.h"
#include "TestLog.h"
#include "VoiceSettings.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxImageList.h"
#include "Watchdogs.h"
#include "WaveOutVolume.h"
#include "WhenModal.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

using BandWindow = BandFixture;

// What a user sees on the toolbar, left to right, and the commands' starting states.
TEST_F(BandWindow, ToolbarItemsInOrderWithTheirCaptions)
{
    // open() first destroys any earlier window, then builds a new one bound to the fake browser.
    TBandForm &f = open();
    QStringList items;
    // A command added as a widget (tool button, voice box) is named by that widget; otherwise the
    // action's own name is used. The list therefore follows the toolbar's left-to-right order.
    for (QAction *a : f.tbMain->actions()) {
        QWidget *w = f.tbMain->widgetForAction(a);
        items << (w ? w->objectName() : a->objectName());
    }
    EXPECT_EQ(items,
              (QStringList { u"tbORVDESK"_s, u"ToolButton3"_s, u"tbTTX"_s, u"ToolButton4"_s,
                             u"ToolButton5"_s, u"tbSep1"_s, u"cbVoc"_s, u"tbOptions"_s, u"tbSep2"_s,
                             u"tbHome"_s }));
    EXPECT_EQ(f.tbORVDESK->text(), u"Orvanta"_s);
    EXPECT_EQ(f.tbTTX->defaultAction(), f.actTTS);
    EXPECT_EQ(f.tbTTX->text(), u"Speak"_s);
    EXPECT_EQ(f.ToolButton4->text(), u"Pause"_s);
    EXPECT_EQ(f.ToolButton5->text(), u"Stop"_s);
    EXPECT_EQ(f.tbOptions->text(), u"Options"_s);
    EXPECT_EQ(f.tbHome->text(), u"Home"_s);
    // The Speak button's menu offers three reading commands, and its default action starts as
    // actTTS.
    EXPECT_EQ(f.tbTTX->menu()->actions(), (QList<QAction *> { f.actTTS, f.actTTW, f.actTTM }));
    // isIdle asks for Speak enabled, Stop disabled and no conversion running; at start the window
    // must be in that state.
    EXPECT_TRUE(isIdle(f));
    EXPECT_FALSE(f.actPause->isEnabled());
    EXPECT_EQ(f.ImageList1->Count(), 8);
    // The host finds the commands by name under the band's window.
    EXPECT_EQ(f.findChild<QAction *>(u"actTTM"_s), f.actTTM);
}

// One page reading: body and selection go into the fake page, and spoken is the expected text as
// spokenText joins it.
struct PageCase
{
    const char *name;
    QString body;
    QString selection;
    // False models a selection that is not text, such as a picture, so the selection string must
    // be ignored.
    bool textSelection;
    QString ignoreChars; // empty: the option is off
    QString correction; // empty: the option is off
    QString spoken;
};

// Joins the fixture with a parameter so one test body runs each PageCase.
class ReadsThePage : public BandFixture, public ::testing::WithParamInterface<PageCase>
{
};

// Read into a WAVE file named after the page, so the voice's real run is seen in the file.
TEST_P(ReadsThePage, TheTextTheVoiceIsGiven)
{
    const PageCase &c = GetParam();
    // voiceOf also stores the voice as chosen, so it must run before open() builds the window.
    if (voiceOf(sapi5) < 0)
        GTEST_SKIP() << "no espeak-ng voice";
    // Automatic names let actTTW write without a file dialog; the expected file here is Page.wav.
    useOutputFolder();
    browser->page.body = c.body;
    browser->page.selection = c.selection;
    browser->page.textSelection = c.textSelection;
    // An empty case string turns its option off, so the same body tests plain reading as well.
    SetOptChk(u"chkIgnoreChars"_s, !c.ignoreChars.isEmpty());
    SetOptStr(u"edtIgnoreChars"_s, c.ignoreChars);
    SetOptChk(u"chkPronEditor"_s, !c.correction.isEmpty());
    *mssPron = QStringList { c.correction };
    TBandForm &f = open();

    // actTTW reads into a file; runToIdle returns only after the window was seen busy and then
    // idle again.
    ASSERT_TRUE(runToIdle(f.actTTW));
    // The text is compared after joining with a newline, so a trailing line break in the page is
    // not expected back.
    EXPECT_EQ(spokenText(), c.spoken);
    EXPECT_EQ(outputFiles(), QStringList { u"Page.wav"_s });
    // More than 1000 bytes shows the voice really produced audio, not just a file header.
    EXPECT_GT(QFileInfo(dir.filePath(u"Output/Page.wav"_s)).size(), 1000);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

// Worked cases: a selection of only blanks falls back to the body, while "  chosen words " is read
// with its blanks. CR LF becomes one line break and the trailing one is dropped. With "*#"
// ignored, "one*two#three" reads "one two three". A no-break space reads as a blank and U+2028 as
// a line break.
INSTANTIATE_TEST_SUITE_P(Pages, ReadsThePage,
                         ::testing::Values(PageCase { "NoSelectionReadsTheBody",
                                                      u"The whole page."_s,
                                                      QString(),
                                                      true,
                                                      {},
                                                      {},
                                                      u"The whole page."_s },
                                           PageCase { "BlankSelectionReadsTheBody",
                                                      u"The whole page."_s,
                                                      u" \r\n\t "_s,
                                                      true,
                                                      {},
                                                      {},
                                                      u"The whole page."_s },
                                           PageCase { "SelectionKeepsItsBlanks",
                                                      u"The whole page."_s,
                                                      u"  chosen words "_s,
                                                      true,
                                                      {},
                                                      {},
                                                      u"  chosen words "_s },
                                           PageCase { "SelectedPictureReadsTheBody",
                                                      u"The whole page."_s,
                                                      u"ignored"_s,
                                                      false,
                                                      {},
                                                      {},
                                                      u"The whole page."_s },
                                           PageCase { "LinesStayLines",
                                                      u"First line.\r\nSecond line.\n"_s,
                                                      QString(),
                                                      true,
                                                      {},
                                                      {},
                                                      u"First line.\nSecond line."_s },
                                           PageCase { "IgnoredCharactersBecomeBlanks",
                                                      u"one*two#three"_s,
                                                      QString(),
                                                      true,
                                                      u"*#"_s,
                                                      {},
                                                      u"one two three"_s },
                                           PageCase { "CorrectionsApply",
                                                      u"Orvanta reads."_s,
                                                      QString(),
                                                      true,
                                                      {},
                                                      u"1;Orvanta;Or van ta;0;1"_s,
                                                      u"Or van ta reads."_s },
                                           // Read as the desktop program reads it.
                                           PageCase { "NoBreakSpacesAndLineSeparators",
                                                      u"one\u00A0two\u2028three"_s,
                                                      QString(),
                                                      true,
                                                      {},
                                                      {},
                                                      u"one two\nthree"_s }),
                         CaseName());

// One reason to refuse: arrange breaks the fake browser or the window, and message is a part of
// the expected box text.
struct RefusalCase
{
    const char *name;
    std::function<void(fake::TBrowser &, TBandForm &)> arrange;
    QString message;
};

class RefusesToRead : public BandFixture, public ::testing::WithParamInterface<RefusalCase>
{
};

// Each says why, writes no file, and leaves the band ready for the next try.
TEST_P(RefusesToRead, SaysWhyAndWritesNothing)
{
    if (voiceOf(sapi5) < 0)
        GTEST_SKIP() << "no espeak-ng voice";
    useOutputFolder();
    browser->page.body = u"Text."_s;
    TBandForm &f = open();
    // Runs after open(), so setting f.IE to null overrides the interface open() gave the window.
    GetParam().arrange(*browser.Get(), f);
    // The answer is registered before the trigger, so the modal box is clicked as soon as it shows
    // instead of blocking the test.
    acceptBox();
    f.actTTM->trigger();
    // Waits for the box for up to 10000, then checks that it names the expected cause.
    ASSERT_TRUE(pumpUntil([this] { return !boxes.isEmpty(); }, 10000));
    EXPECT_TRUE(boxes.constFirst().contains(GetParam().message))
        << boxes.constFirst().toStdString();
    // A short extra round of events lets any late work surface before the window is checked for
    // idle.
    pumpFor(200);
    EXPECT_TRUE(isIdle(f));
    // No file appears in the output folder, not even a partial one.
    EXPECT_EQ(outputFiles(), QStringList());
}

// BodyFails expects E_FAIL's value in hex inside the message. OnlyIgnoredCharacters leaves only
// blanks once "*" and "#" are replaced, so it is refused like a blank page.
INSTANTIATE_TEST_SUITE_P(
    Pages, RefusesToRead,
    ::testing::Values(
        RefusalCase { "NoBrowser", [](fake::TBrowser &, TBandForm &f) { f.IE = nullptr; },
                      u"no browser"_s },
        RefusalCase { "NoPageLoaded", [](fake::TBrowser &b, TBandForm &) { b.loaded = false; },
                      u"no web page"_s },
        RefusalCase { "NoHtmlDocument",
                      [](fake::TBrowser &b, TBandForm &) { b.page.htmlDocument = false; },
                      u"no web page"_s },
        RefusalCase { "BodyFails",
                      [](fake::TBrowser &b, TBandForm &) { b.page.bodyResult = orv::com::E_FAIL; },
                      u"could not give the page's text (error 0x80004005)"_s },
        RefusalCase { "NoBody", [](fake::TBrowser &b, TBandForm &) { b.page.hasBody = false; },
                      u"nothing to read"_s },
        RefusalCase { "EmptyPage", [](fake::TBrowser &b, TBandForm &) { b.page.body.clear(); },
                      u"nothing to read"_s },
        RefusalCase { "OnlyBlanks",
                      [](fake::TBrowser &b, TBandForm &) { b.page.body = u" \r\n \t"_s; },
                      u"nothing to read"_s },
        RefusalCase { "OnlyIgnoredCharacters",
                      [](fake::TBrowser &b, TBandForm &) {
                          // Options set inside arrange take effect because they are read when the
                          // command runs, after open().
                          b.page.body = u"** ##"_s;
                          SetOptChk(u"chkIgnoreChars"_s, true);
                          SetOptStr(u"edtIgnoreChars"_s, u"*#"_s);
                      },
                      u"nothing to read"_s }),
    CaseName());

// Four titles are read into automatic names, then a title collides with a user's MP3; outputFiles
// lists by name.
TEST_F(BandWindow, AutomaticNamesAreValidAndNeverReplaceAFile)
{
    if (voiceOf(sapi5) < 0)
        GTEST_SKIP() << "no espeak-ng voice";
    const QString out = useOutputFolder();
    browser->page.body = u"Short text."_s;
    TBandForm &f = open();

    // Slash and colon each become a blank: "a/b:c" gives "a b c.wav".
    browser->page.title = u"a/b:c"_s;
    ASSERT_TRUE(runToIdle(f.actTTW));
    // A title with no usable character falls back to Temp.wav.
    browser->page.title = u"?*?"_s;
    ASSERT_TRUE(runToIdle(f.actTTW));
    // Blanks and full stops alone would name a hidden file.
    browser->page.title = u" . . "_s;
    // Also unusable, and Temp.wav now exists, so this reading takes "Temp (2).wav".
    ASSERT_TRUE(runToIdle(f.actTTW));
    // A direction mark would show the name reversed from it on: "abcvaw.exe" as "abcexe.wav".
    browser->page.title = u"abc\u202Evaw.exe"_s;
    ASSERT_TRUE(runToIdle(f.actTTW));
    EXPECT_EQ(
        outputFiles(),
        (QStringList { u"Temp (2).wav"_s, u"Temp.wav"_s, u"a b c.wav"_s, u"abcvaw.exe.wav"_s }));

    // The user's MP3 of that name stays; the temporary WAVE file goes after the conversion.
    browser->page.title = u"Song"_s;
    // A file already named Song.mp3 must push the MP3 to the next free name.
    ASSERT_TRUE(writeFileBytes(out + u"/Song.mp3"_s, "the user's MP3"));
    // actTTM writes a WAVE file and then converts it to MP3.
    ASSERT_TRUE(runToIdle(f.actTTM));
    EXPECT_EQ(readFileBytes(out + u"/Song.mp3"_s), QByteArray("the user's MP3"));
    const QByteArray mp3 = readFileBytes(out + u"/Song (2).mp3"_s);
    EXPECT_GT(mp3.size(), 1000);
    // An MP3 starts with an ID3 tag or with an MPEG frame's 0xFF sync byte.
    EXPECT_TRUE(mp3.startsWith("ID3") || mp3.startsWith("\xFF")) << mp3.left(4).toHex().data();
    // No Song WAVE file of any number is left after the conversion.
    EXPECT_EQ(outputFiles(),
              (QStringList { u"Song (2).mp3"_s, u"Song.mp3"_s, u"Temp (2).wav"_s, u"Temp.wav"_s,
                             u"a b c.wav"_s, u"abcvaw.exe.wav"_s }));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

// A kind of entry placed at a path before reading; make returns false when it could not be
// created.
struct OutputEntryCase
{
    const char *name;
    // Makes the entry at Path; Outside is a folder beside the output folder.
    std::function<bool(const QString &Path, const QString &Outside)> make;
};

// Lists a folder's entries of every kind, with their sizes.
QStringList entriesOf(const QString &Folder)
{
    // QDir::System is what lists pipes and links that lead nowhere. The size in each line shows
    // whether an entry's content changed.
    QStringList found;
    for (const QFileInfo &info : QDir(Folder).entryInfoList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        found += info.fileName() + u' ' + QString::number(info.size());
    return found;
}

const OutputEntryCase FolderEntry { "Folder", [](const QString &p, const QString &) {
                                       return QDir().mkdir(p);
                                   } };
// The link's target in Outside is never created, so the link dangles.
const OutputEntryCase LinkToNothing { "LinkLeadingOutOfTheFolderToNothing",
                                      [](const QString &p, const QString &o) {
                                          return QFile::link(o + u"/planted.wav"_s, p);
                                      } };
// The target exists, holding "kept", so a write through the link would show in Outside's listing.
const OutputEntryCase LinkToAFile { "LinkToAFileOutside", [](const QString &p, const QString &o) {
                                       return writeFileBytes(o + u"/planted.wav"_s, "kept")
                                           && QFile::link(o + u"/planted.wav"_s, p);
                                   } };
// A named pipe with owner-only rights; opening it for writing would wait for a reader.
const OutputEntryCase PipeEntry { "Pipe", [](const QString &p, const QString &) {
                                     return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0;
                                 } };

class AutomaticName : public BandFixture, public ::testing::WithParamInterface<OutputEntryCase>
{
};

// Whatever stands under the page's name takes it: the reading goes to the next free name, and
// the entry and anything it leads to stay as they were.
TEST_P(AutomaticName, PassesOverAnyEntry)
{
    if (voiceOf(sapi5) < 0)
        GTEST_SKIP() << "no espeak-ng voice";
    const QString out = useOutputFolder();
    const QString outside = dir.filePath(u"Outside"_s);
    // Both folders are made here so the entry can be placed before the band writes anything.
    ASSERT_TRUE(QDir().mkpath(out) && QDir().mkpath(outside));
    ASSERT_TRUE(GetParam().make(out + u"/Existing.wav"_s, outside));
    const QStringList before = entriesOf(out);
    const QStringList outsideBefore = entriesOf(outside);
    // The page title matches the entry's name, so the automatic name collides with it.
    browser->page.title = u"Existing"_s;
    browser->page.body = u"Short text."_s;
    TBandForm &f = open();
    ASSERT_TRUE(runToIdle(f.actTTW));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_GT(QFileInfo(out + u"/Existing (2).wav"_s).size(), 1000);
    // The filter keeps only the entry itself; "Existing (2).wav" does not contain "Existing.wav".
    // Its line and size must be unchanged.
    EXPECT_EQ(entriesOf(out).filter(u"Existing.wav"_s), before);
    // Outside is unchanged, so nothing was written or created through a link.
    EXPECT_EQ(entriesOf(outside), outsideBefore);
}

INSTANTIATE_TEST_SUITE_P(Entries, AutomaticName,
                         ::testing::Values(FolderEntry, LinkToNothing, LinkToAFile, PipeEntry),
                         CaseName());

// Same entries, but chosen by name in the file dialog instead of by automatic naming.
class ChosenName : public BandFixture, public ::testing::WithParamInterface<OutputEntryCase>
{
};

// A name chosen in the dialog is written only when it is, or leads to, a regular file: a
// chosen link to a file outside writes that file; anything else is refused with a message,
// nothing is spoken and the entry stays.
TEST_P(ChosenName, IsWrittenOnlyAsARegularFile)
{
    if (voiceOf(sapi5) < 0)
        GTEST_SKIP() << "no espeak-ng voice";
    const QString out = useOutputFolder();
    // With automatic names off, actTTW asks for a file through the dialog.
    SetOptChk(u"chkAutoName"_s, false);
    const QString outside = dir.filePath(u"Outside"_s);
    ASSERT_TRUE(QDir().mkpath(out) && QDir().mkpath(outside));
    const QString chosen = out + u"/Chosen.wav"_s;
    ASSERT_TRUE(GetParam().make(chosen, outside));
    const QStringList before = entriesOf(out);
    const QStringList outsideBefore = entriesOf(outside);
    browser->page.body = u"Short text."_s;
    TBandForm &f = open();
    // QFileInfo::isFile follows links, so this holds only for the link whose target exists.
    const bool linkToAFile = QFileInfo(chosen).isSymLink() && QFileInfo(chosen).isFile();
    // exists also follows links: it is true for the pipe and the link to a file, and false for the
    // dangling link.
    if (QFileInfo::exists(chosen)) {
        // The dialog asks before replacing what it finds there; the user says yes.
        whenModal<QMessageBox>(
            [this, linkToAFile](QMessageBox *box) {
                // The refusal box comes after this question, so its answer is registered only now;
                // registered earlier, it would take this question instead.
                box->button(QMessageBox::Yes)->click();
                if (!linkToAFile)
                    acceptBox();
            },
            waits.get());
    } else {
        acceptBox();
    }
    // Registers the answer to the next file dialog before the command opens it.
    chooseInFileDialog(chosen);
    if (linkToAFile) {
        // A link to an existing file is written through: the link stays, and its target now holds
        // a RIFF (WAVE) file.
        ASSERT_TRUE(runToIdle(f.actTTW));
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        EXPECT_TRUE(QFileInfo(chosen).isSymLink());
        EXPECT_TRUE(readFileBytes(outside + u"/planted.wav"_s).startsWith("RIFF"));
        return;
    }
    // A pipe or dangling link must be refused with a box, before any speech starts.
    f.actTTW->trigger();
    ASSERT_TRUE(pumpUntil([&] { return !boxes.isEmpty(); }));
    EXPECT_TRUE(boxes.constFirst().startsWith(u"Can not write file "_s + chosen))
        << boxes.constFirst().toStdString();
    EXPECT_TRUE(isIdle(f));
    EXPECT_TRUE(msMain()->Stopped());
    // Neither folder changed, so the entry was not replaced or written through.
    EXPECT_EQ(entriesOf(out), before);
    EXPECT_EQ(entriesOf(outside), outsideBefore);
}

// A folder typed into the dialog opens it, and is never chosen.
INSTANTIATE_TEST_SUITE_P(Entries, ChosenName,
                         ::testing::Values(LinkToNothing, LinkToAFile, PipeEntry), CaseName());

// Picks an MP3 in another folder; the temporary WAVE file goes into the output folder, where
// song.wav already stands.
TEST_F(BandWindow, Mp3ChosenInTheDialogWithItsWaveInTheOutputFolder)
{
    if (voiceOf(sapi5) < 0)
        GTEST_SKIP() << "no espeak-ng voice";
    const QString out = useOutputFolder();
    SetOptChk(u"chkAutoName"_s, false);
    ASSERT_TRUE(QDir().mkpath(out));
    // This file takes the temporary file's first choice of name, so it must come through
    // untouched.
    ASSERT_TRUE(writeFileBytes(out + u"/song.wav"_s, "another recording"));
    const QString music = dir.filePath(u"Music"_s);
    ASSERT_TRUE(QDir().mkpath(music));
    browser->page.body = u"A song."_s;
    TBandForm &f = open();

    chooseInFileDialog(music + u"/song.mp3"_s);
    ASSERT_TRUE(runToIdle(f.actTTM));
    const QByteArray mp3 = readFileBytes(music + u"/song.mp3"_s);
    EXPECT_TRUE(mp3.startsWith("ID3") || mp3.startsWith("\xFF")) << mp3.left(4).toHex().data();
    // The temporary song (2).wav was written beside the other recording, and is gone again.
    EXPECT_EQ(outputFiles(), QStringList { u"song.wav"_s });
    EXPECT_EQ(readFileBytes(out + u"/song.wav"_s), QByteArray("another recording"));
}

// How the encoder's run ends: by itself, by Stop, or with the band window closed.
enum class EncoderEnd { Itself, Stop, Close };

struct EncoderCase
{
    const char *name;
    // What the stand-in encoder does with its output file, the last argument.
    const char *script;
    EncoderEnd end;
    QString message; // empty: no message
};

class Mp3Step : public BandFixture, public ::testing::WithParamInterface<EncoderCase>
{
};

// The encoder runs while the browser goes on; whether Stop ends it, the window closes or it
// fails, the speech is kept as the WAVE file and the band is ready again.
TEST_P(Mp3Step, StoppedOrFailedEncoderKeepsTheAudio)
{
    if (voiceOf(sapi5) < 0)
        GTEST_SKIP() << "no espeak-ng voice";
    useOutputFolder();
    // The encoder in the program folder is replaced by a script, so its timing and failure are set
    // by the case.
    const QString lame = AppDir + u"lame"_s;
    ASSERT_TRUE(writeStandInEncoder(lame, GetParam().script));
    browser->page.body = u"Kept audio."_s;
    TBandForm &f = open();
    // A box is expected only when the case has a message.
    if (!GetParam().message.isEmpty())
        acceptBox();

    if (GetParam().end == EncoderEnd::Itself) {
        ASSERT_TRUE(runToIdle(f.actTTM));
    } else {
        // For Stop and Close the command is started, and the test waits until the conversion is
        // running.
        f.actTTM->trigger();
        ASSERT_TRUE(pumpUntil([&] { return f.isConverting(); }));
        // While converting, only Stop is offered; Speak and Pause stay off.
        EXPECT_TRUE(f.actStop->isEnabled());
        EXPECT_FALSE(f.actTTS->isEnabled());
        EXPECT_FALSE(f.actPause->isEnabled());
        if (GetParam().end == EncoderEnd::Stop) {
            f.actStop->trigger();
            // Checked with no events pumped, so Stop must leave the window idle at once.
            EXPECT_TRUE(isIdle(f));
        } else {
            // Destroying the window mid-conversion must still keep the audio.
            form.reset();
        }
    }
    // Exactly one box for the failing encoder, none for Stop or closing.
    ASSERT_EQ(boxes.size(), GetParam().message.isEmpty() ? 0 : 1);
    if (!boxes.isEmpty()) {
        EXPECT_TRUE(boxes.constFirst().contains(GetParam().message))
            << boxes.constFirst().toStdString();
    }
    // Only Page.wav remains; no MP3 or partial file is left beside it.
    EXPECT_EQ(outputFiles(), QStringList { u"Page.wav"_s });
    EXPECT_GT(QFileInfo(dir.filePath(u"Output/Page.wav"_s)).size(), 1000);
    // Said once in the log, with what ended the step.
    EXPECT_EQ(readLogText(dir.filePath(u"log.txt"_s)).count(u"The audio was kept as a WAVE file"_s),
              1);
}

// EncoderFails writes "broken" into its output file and exits with 3, so the message must name
// exit code 3.
INSTANTIATE_TEST_SUITE_P(
    Encoders, Mp3Step,
    ::testing::Values(EncoderCase { "StopPressed", SlowEncoderScript, EncoderEnd::Stop, QString() },
                      EncoderCase { "WindowClosed", SlowEncoderScript, EncoderEnd::Close,
                                    QString() },
                      EncoderCase { "EncoderFails", "printf broken > \"$last\"; exit 3",
                                    EncoderEnd::Itself, u"exit code 3"_s }),
    CaseName());

// The dialog cancelled: nothing is spoken, and the file output and the mode stay.
TEST_F(BandWindow, CancelledSaveDialogSpeaksNothing)
{
    if (voiceOf(sapi5) < 0)
        GTEST_SKIP() << "no espeak-ng voice";
    useOutputFolder();
    SetOptChk(u"chkAutoName"_s, false);
    browser->page.body = u"Text."_s;
    TBandForm &f = open();
    // The next file dialog is cancelled, as the user would do.
    cancelFileDialog();
    f.actTTW->trigger();
    // Nothing is awaited here, so a fixed 300 of pumping gives the command time to act.
    pumpFor(300);
    EXPECT_TRUE(isIdle(f));
    EXPECT_TRUE(msMain()->Stopped());
    // The file output and reading mode chosen by actTTW stay even though the dialog was cancelled.
    EXPECT_EQ(msMain()->Output(), soFile);
    EXPECT_EQ(f.ReadMode(), 1);
    EXPECT_EQ(f.tbTTX->defaultAction(), f.actTTW);
    EXPECT_EQ(outputFiles(), QStringList());
}

// Heard on the sound server; a reading into a file before it leaves the sound card's output
// switched back; Pause then Stop ends it with the pause command reading "Pause" again.
TEST_F(BandWindow, SpeaksThePageAloudPausesAndStops)
{
    // Audio is recorded from a private sink's monitor, which needs a running sound server.
    if (!SinkRecorder::serverAvailable())
        GTEST_SKIP() << "no sound server: run under test.sh";
    if (voiceOf(sapi5) < 0)
        GTEST_SKIP() << "no espeak-ng voice";
    PrivateSink sink;
    ASSERT_TRUE(sink.isValid());
    useOutputFolder();
    browser->page.body = u"Hello from the web page."_s;
    TBandForm &f = open();
    // A reading into a file first, which leaves the speech output set to file.
    ASSERT_TRUE(runToIdle(f.actTTW));
    ASSERT_EQ(msMain()->Output(), soFile);

    SinkRecorder recorder(dir.filePath(u"sink.wav"_s), sink.monitor());
    ASSERT_TRUE(recorder.start());
    // Reading aloud must switch the output back to the sound card.
    ASSERT_TRUE(runToIdle(f.actTTS));
    recorder.stop();
    EXPECT_EQ(msMain()->Output(), soGeneral);
    EXPECT_EQ(f.tbTTX->defaultAction(), f.actTTS);
    // At least half a second of sound was heard on the sink.
    EXPECT_GE(recorder.audibleSeconds(), 0.5);

    // 40 copies of the sentence, about a thousand characters, so Pause comes while speech is still
    // going.
    browser->page.body = QString(40, u'x').replace(u"x"_s, u"A long sentence goes on. "_s);
    f.actTTS->trigger();
    // Pause becomes enabled only once speech has started.
    ASSERT_TRUE(pumpUntil([&] { return f.actPause->isEnabled(); }));
    EXPECT_FALSE(f.actTTS->isEnabled());
    // The voice box is locked while speaking.
    EXPECT_FALSE(f.cbVoc->isEnabled());
    f.actPause->trigger();
    EXPECT_EQ(f.actPause->text(), u"Resume"_s);
    pumpFor(200);
    // A paused speech still counts as busy, so Stop must stay enabled.
    EXPECT_TRUE(f.actStop->isEnabled()) << "a paused speech is still busy";
    f.actStop->trigger();
    ASSERT_TRUE(pumpUntil([&] { return isIdle(f); }));
    // After Stop the pause command is reset to "Pause" and disabled.
    EXPECT_EQ(f.actPause->text(), u"Pause"_s);
    EXPECT_FALSE(f.actPause->isEnabled());
}

// Corrections that swell a letter into a megabyte, ten reading one another's, are made for the
// band beside the browser's thread, Stop ready: Stop ends them at once, nothing is read, nothing
// they made is held, and the band is ready again.
TEST_F(BandWindow, StopEndsCorrectionsBeingMade)
{
    if (voiceOf(sapi5) < 0)
        GTEST_SKIP() << "no espeak-ng voice";
    const QString text = RunOnText(40 * 1024);
    browser->page.body = text;
    SetOptChk(u"chkPronEditor"_s, true);
    *mssPron = QStringList(10, SwellingRecord(1024 * 1024));
    TBandForm &f = open();
    MemoryWatch watch(200 * 1024, "the band's corrections, then stopped");
    bool stopped = false;
    // Fires every 1 and presses Stop the first time it is enabled; because this is a timer, it can
    // only fire from events processed while the command runs.
    QTimer stop;
    QObject::connect(&stop, &QTimer::timeout, &stop, [&] {
        if (!stopped && f.actStop->isEnabled()) {
            stopped = true;
            f.actStop->trigger();
        }
    });
    stop.start(1);
    {
        // A deadline on the trigger call itself, which must return once Stop ends the corrections.
        const StepDeadline deadline(30000, "the band stopped while its corrections are made");
        f.actTTS->trigger();
    }
    // Checked right after the trigger returns with no pumping, so Stop was pressed during it.
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(isIdle(f));
    EXPECT_TRUE(msMain()->Stopped());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(BandWindow, SpeedItemsOfARateVoice)
{
    const int voice = voiceOf(sapi5);
    if (voice < 0)
        GTEST_SKIP() << "no espeak-ng voice";
    TBandForm &f = open();
    // Speed and pitch are stored per engine, under the engine's ID in their sections.
    const QString id = msMain()->Engines().at(size_t(voice)).ID;
    const int max = msMain()->MaxSpeed();
    AppConfig->SetInt(id, max, u"Speed"_s);
    // The menu refreshes its titles and enabled items from the stored values only when it is about
    // to show.
    Q_EMIT f.pmOptions->aboutToShow();
    EXPECT_EQ(f.miSpd->title(), u"Speed (%1)"_s.arg(max));
    // At the maximum, Increase is disabled and Decrease is enabled.
    EXPECT_FALSE(f.miIncSpd->isEnabled());
    EXPECT_TRUE(f.miDecSpd->isEnabled());
    EXPECT_FALSE(f.miPit->menuAction()->isEnabled()) << "a rate voice has no pitch";

    // A rate voice steps by one: from max the stored speed becomes max - 1, and the speech takes
    // it at once.
    f.miDecSpd->trigger();
    EXPECT_EQ(AppConfig->GetInt(id, 0, u"Speed"_s), max - 1);
    EXPECT_EQ(int(msMain()->Speed()), max - 1) << "a rate voice takes its speed at once";
    f.miMinSpd->trigger();
    EXPECT_EQ(AppConfig->GetInt(id, 0, u"Speed"_s), msMain()->MinSpeed());
}

// The band reads a stored speed as the desktop program's voice settings read it: one outside
// the voice's range (a hand-edited file) is the nearest limit, in the menu and in the speech.
TEST_F(BandWindow, StoredSpeedReadsAsTheDesktopReadsIt)
{
    const int voice = voiceOf(sapi4);
    if (voice < 0)
        GTEST_SKIP() << "no flite voice";
    useOutputFolder();
    browser->page.body = u"Fast."_s;
    TBandForm &f = open();
    const QString id = msMain()->Engines().at(size_t(voice)).ID;
    // 500 above the range, as a hand-edited file might hold.
    AppConfig->SetInt(id, msMain()->MaxSpeed() + 500, u"Speed"_s);
    // The desktop program's voice settings read the same value; they clamp it to the maximum.
    const TVoiceSettings desk(*msMain(), *AppConfig);
    ASSERT_EQ(desk.speed(), msMain()->MaxSpeed());
    Q_EMIT f.pmOptions->aboutToShow();
    EXPECT_EQ(f.miSpd->title(), u"Speed (%1)"_s.arg(desk.speed()));
    EXPECT_FALSE(f.miIncSpd->isEnabled());
    // A reading confirms that the speech, not only the menu, uses the clamped speed.
    ASSERT_TRUE(runToIdle(f.actTTW));
    EXPECT_EQ(int(msMain()->Speed()), desk.speed());
}

TEST_F(BandWindow, SpeedAndPitchItemsOfAWordsPerMinuteVoiceStepByATenth)
{
    const int voice = voiceOf(sapi4);
    if (voice < 0)
        GTEST_SKIP() << "no flite voice";
    TBandForm &f = open();
    const QString id = msMain()->Engines().at(size_t(voice)).ID;
    const int minSpeed = msMain()->MinSpeed();
    const int maxSpeed = msMain()->MaxSpeed();
    // A tenth of the range; with a range of 100 to 400 that is 30. It must exceed 1 to differ from
    // a rate voice's single steps.
    const int step = (maxSpeed - minSpeed) / 10;
    ASSERT_GT(step, 1);
    // Five below the maximum, so one step up would pass it and is held at the maximum.
    AppConfig->SetInt(id, maxSpeed - 5, u"Speed"_s);
    Q_EMIT f.pmOptions->aboutToShow();
    EXPECT_TRUE(f.miPit->menuAction()->isEnabled());
    f.miIncSpd->trigger();
    EXPECT_EQ(AppConfig->GetInt(id, 0, u"Speed"_s), maxSpeed) << "held at the maximum";
    f.miDecSpd->trigger();
    EXPECT_EQ(AppConfig->GetInt(id, 0, u"Speed"_s), maxSpeed - step);

    const int pitchStep = (msMain()->MaxPitch() - msMain()->MinPitch()) / 10;
    // Pitch is set to the default first, so one step up gives min(default + step, maximum).
    f.miDefPit->trigger();
    f.miIncPit->trigger();
    EXPECT_EQ(AppConfig->GetInt(id, 0, u"Pitch"_s),
              std::min(msMain()->DefPitch() + pitchStep, msMain()->MaxPitch()));
    // At the minimum pitch, the menu shows it and disables Decrease.
    f.miMinPit->trigger();
    Q_EMIT f.pmOptions->aboutToShow();
    EXPECT_EQ(f.miPit->title(), u"Pitch (%1)"_s.arg(msMain()->MinPitch()));
    EXPECT_FALSE(f.miDecPit->isEnabled());
}

TEST_F(BandWindow, VolumeItemsHoldTheRange)
{
    TBandForm &f = open();
    // 60000 plus any step passes the top, so Increase must stop at 65535.
    SetWaveOutVolume(60000);
    f.miIncVol->trigger();
    Q_EMIT f.pmOptions->aboutToShow();
    EXPECT_EQ(GetWaveOutVolume(), 65535);
    EXPECT_EQ(f.miVol->title(), u"Volume (65535)"_s);
    EXPECT_FALSE(f.miIncVol->isEnabled());
    f.miDefVol->trigger();
    EXPECT_EQ(GetWaveOutVolume(), 32767);
    f.miMinVol->trigger();
    // Decrease at 0 stays at 0.
    f.miDecVol->trigger();
    EXPECT_EQ(GetWaveOutVolume(), 0);
    // Restores full volume so later tests start from the same level.
    SetWaveOutVolume(65535);
}

TEST_F(BandWindow, SwitchesAndMiniModeAreStoredAndSurviveANewWindow)
{
    TBandForm &f = open();
    Q_EMIT f.pmOptions->aboutToShow();
    // A fresh configuration has the ignore switch off.
    EXPECT_FALSE(f.miIgnoreChars->isChecked());
    f.miIgnoreChars->trigger();
    f.miPronCorrs->trigger();
    EXPECT_TRUE(GetOptChk(u"chkIgnoreChars"_s, false));
    EXPECT_TRUE(GetOptChk(u"chkPronEditor"_s, false));

    // Mini mode is stored in Switchs and shows buttons as icons only.
    f.miMini->trigger();
    EXPECT_TRUE(AppConfig->GetBool(u"MiniIEBar"_s, false, u"Switchs"_s));
    EXPECT_EQ(f.tbTTX->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // open() destroys the first window, so f must not be used after this.
    TBandForm &again = open();
    EXPECT_EQ(again.tbORVDESK->toolButtonStyle(), Qt::ToolButtonIconOnly);
    Q_EMIT again.pmOptions->aboutToShow();
    EXPECT_TRUE(again.miMini->isChecked());
    again.miMini->trigger();
    EXPECT_EQ(again.tbORVDESK->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_FALSE(AppConfig->GetBool(u"MiniIEBar"_s, true, u"Switchs"_s));
}

TEST_F(BandWindow, ChosenVoiceIsStoredAtOnceAndFoundAgainAfterOthersWereDisabled)
{
    if ((**hold).EngineCount() < 2)
        GTEST_SKIP() << "fewer than two voices";
    TBandForm &f = open();
    const int last = f.cbVoc->count() - 1;
    const int engine = f.cbVoc->itemData(last).toInt();
    // setCurrentIndex alone is a programmatic change; the activated signal is the user's pick that
    // stores the voice.
    f.cbVoc->setCurrentIndex(last);
    Q_EMIT f.cbVoc->activated(last);
    EXPECT_EQ(AppConfig->GetInt(u"VocIdx"_s, -1, u"Numbers"_s), engine);
    EXPECT_EQ(msMain()->VocIdx(), engine);

    const TEngineInfo &first = msMain()->Engines().at(size_t(f.cbVoc->itemData(0).toInt()));
    // Marks the first listed voice disabled in the Voices section, so the next window lists one
    // voice fewer.
    AppConfig->SetStr(first.ID, u"0;"_s + first.Name, u"Voices"_s);
    TBandForm &again = open();
    EXPECT_EQ(again.cbVoc->count(), last);
    // The chosen engine is found again by its data, although its place in the box moved.
    EXPECT_EQ(again.cbVoc->currentData().toInt(), engine);
}

// No voice enabled: nothing can be read, the user is told so, and the voice stored as chosen
// stays for when it is enabled again.
TEST_F(BandWindow, WithoutVoicesReadingSaysSoAndNoVoiceIsChosen)
{
    if ((**hold).EngineCount() == 0)
        GTEST_SKIP() << "no voices";
    AppConfig->SetInt(u"VocIdx"_s, 1, u"Numbers"_s);
    // Disables every installed voice, so no voice can be chosen.
    for (const TEngineInfo &e : (**hold).Engines())
        AppConfig->SetStr(e.ID, u"0;"_s + e.Name, u"Voices"_s);
    useOutputFolder();
    browser->page.body = u"Text."_s;
    TBandForm &f = open();
    EXPECT_EQ(f.cbVoc->count(), 0);
    Q_EMIT f.pmOptions->aboutToShow();
    // With no voice, the speed and pitch menus are disabled.
    EXPECT_FALSE(f.miSpd->menuAction()->isEnabled());
    EXPECT_FALSE(f.miPit->menuAction()->isEnabled());
    acceptBox();
    f.actTTW->trigger();
    ASSERT_TRUE(pumpUntil([this] { return !boxes.isEmpty(); }, 10000));
    EXPECT_TRUE(boxes.constFirst().contains(u"No voice"_s));
    // Closing the window must not overwrite the stored VocIdx of 1.
    form.reset();
    EXPECT_EQ(AppConfig->GetInt(u"VocIdx"_s, -1, u"Numbers"_s), 1);
    EXPECT_EQ(outputFiles(), QStringList());
}

// A second window shares the one speech object; the first one going frees nothing the second
// still uses.
TEST_F(BandWindow, SecondWindowSharesTheSpeechObjectAndOutlivesTheFirst)
{
    if (voiceOf(sapi5) < 0)
        GTEST_SKIP() << "no espeak-ng voice";
    useOutputFolder();
    browser->page.body = u"Two windows."_s;
    // The fixture's hold is dropped, so only the windows keep the speech object alive.
    hold.reset();
    auto first = std::make_unique<TBandForm>(nullptr);
    TVxSpeech *const speech = msMain();
    TBandForm &second = open();
    // The second window uses the same speech object as the first.
    EXPECT_EQ(msMain(), speech);
    first.reset();
    EXPECT_EQ(msMain(), speech);
    ASSERT_TRUE(runToIdle(second.actTTW));
    EXPECT_EQ(outputFiles(), QStringList { u"Page.wav"_s });
    form.reset();
    // When the last window goes, the shared speech object is freed.
    EXPECT_EQ(msMain(), nullptr);
}

TEST_F(BandWindow, HomeOpensTheProductsPageInTheBrowser)
{
    TBandForm &f = open();
    f.tbHome->click();
    // Home asks the browser to go to the product page.
    EXPECT_EQ(browser->navigated, QStringList { HomePageUrl() });

    // A failed navigation must show a box naming the page.
    browser->navigateResult = orv::com::E_FAIL;
    acceptBox();
    f.tbHome->click();
    ASSERT_TRUE(pumpUntil([this] { return boxes.size() == 1; }, 10000));
    EXPECT_TRUE(boxes.last().contains(HomePageUrl()));

    // With no browser, the box says so instead.
    f.IE = nullptr;
    acceptBox();
    f.tbHome->click();
    ASSERT_TRUE(pumpUntil([this] { return boxes.size() == 2; }, 10000));
    EXPECT_TRUE(boxes.last().contains(u"no browser"_s));
}

// The launch button starts the program of the band's own folder, and nothing else.
TEST_F(BandWindow, LaunchStartsTheDesktopProgramOfTheProgramFolder)
{
    const QString marker = dir.filePath(u"started"_s);
    const QString program = AppDir + u"orvdesk"_s;
    ASSERT_TRUE(writeFileBytes(program, "#!/bin/sh\necho \"$#\" > '" + marker.toUtf8() + "'\n"));
    ASSERT_TRUE(
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    TBandForm &f = open();
    f.tbORVDESK->click();
    ASSERT_TRUE(pumpUntil([&] { return QFileInfo(marker).size() > 0; }, 10000));
    // "0" means the program was started with no arguments.
    EXPECT_EQ(readFileBytes(marker), QByteArray("0\n")) << "started with no arguments";
}

} // namespace
