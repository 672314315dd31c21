#include "TypingEcho.h"

#include "CaseName.h"
#include "DeskFixture.h"
#include "EventPump.h"
#include "VxApp.h"
#include "VxConfig.h"
#include "VxMemo.h"

#include <QInputMethodEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

enum TEchoes { Letter = 1, Word = 2, Sentence = 4 };

void SetEchoes(int Echoes)
{
    SetOptChk(u"chkKeyToSpeech"_s, Echoes & Letter);
    SetOptChk(u"chkWordToSpeech"_s, Echoes & Word);
    SetOptChk(u"chkSentenceToSpeech"_s, Echoes & Sentence);
}

// An editor and the echo of its keys, recording what the echo asks to say.
class EchoFixture : public DeskFixture
{
public:
    EchoFixture()
        : echo([this] { return reading; }, [this](const QString &Text) { said.append(Text); })
    {
        QObject::connect(&editor, &TMemo::keyTyped, &echo,
                         [this](const QString &Key) { echo.EditorKeyPress(&editor, Key); });
    }

    // What the echo said while the editor took Key, and the text it left.
    QStringList type(const QString &Key)
    {
        said.clear();
        echo.EditorKeyPress(&editor, Key);
        QCoreApplication::processEvents();
        return said;
    }

    TMemo editor;
    TReadType reading = rtNone;
    QStringList said;
    TTypingEcho echo;
};

struct TEchoCase
{
    const char *name;
    int echoes;
    QString text;
    // Where the caret is; -1 for the text's end.
    int caret;
    QString key;
    QStringList said;
};

class EchoDecisions : public testing::TestWithParam<TEchoCase>, public EchoFixture
{
};

TEST_P(EchoDecisions, SaysWhatTheKeyEnds)
{
    const TEchoCase &c = GetParam();
    SetEchoes(c.echoes);
    editor.SetText(c.text);
    editor.SetSelStart(c.caret < 0 ? int(c.text.size()) : c.caret);
    EXPECT_EQ(type(c.key), c.said);
}

const TEchoCase EchoCases[] = {
    { "LetterSaid", Letter, u"x"_s, -1, u"a"_s, { u"a"_s } },
    { "DigitIsALetter", Letter, u""_s, -1, u"7"_s, { u"7"_s } },
    { "BlankNotALetter", Letter, u"x"_s, -1, u" "_s, {} },
    { "TabNotALetter", Letter, u"x"_s, -1, u"\t"_s, {} },
    { "LineBreakNotALetter", Letter, u"x"_s, -1, u"\n"_s, {} },
    { "BackspaceNotALetter", Letter, u"x"_s, -1, u"\b"_s, {} },
    { "LetterEchoOff", Word | Sentence, u"x"_s, -1, u"a"_s, {} },
    { "WordAtBlank", Word, u"Hello world"_s, -1, u" "_s, { u"world"_s } },
    { "SecondBlankSaysNothing", Word, u"Hello world "_s, -1, u" "_s, {} },
    { "WordAtLineBreak", Word, u"Hello"_s, -1, u"\n"_s, { u"Hello"_s } },
    { "WordAfterLineBreak", Word, u"One\ntwo"_s, -1, u" "_s, { u"two"_s } },
    { "WordAfterTab", Word, u"a\tbc"_s, -1, u"\t"_s, { u"bc"_s } },
    { "WordEchoOff", Letter | Sentence, u"Hello world"_s, -1, u" "_s, {} },
    { "OnlyTextBeforeCaret", Word, u"Hello world again"_s, 11, u" "_s, { u"world"_s } },
    { "EmptyDocumentNoWord", Word, u""_s, -1, u" "_s, {} },
    { "SentenceFromPreviousEnd",
      Sentence,
      u"It rains. Come in"_s,
      -1,
      u"!"_s,
      { u". Come in!"_s } },
    { "FirstSentence", Sentence, u"It rains"_s, -1, u"."_s, { u"It rains."_s } },
    { "SentenceInEmptyDocument", Sentence, u""_s, -1, u"?"_s, {} },
    { "SecondPeriodKeepsTheFirst", Sentence, u"Wait."_s, -1, u"."_s, { u".."_s } },
    { "SentenceAcrossLines", Sentence, u"Yes.\nNo way"_s, -1, u"?"_s, { u".\nNo way?"_s } },
    // Of two echoes the later replaces the earlier, so only it is asked for.
    { "SentenceReplacesLetter", Letter | Sentence, u"It rains"_s, -1, u"."_s, { u"It rains."_s } },
    { "BlankWithAllEchoes", Letter | Word | Sentence, u"One two"_s, -1, u" "_s, { u"two"_s } },
};

INSTANTIATE_TEST_SUITE_P(TypingEcho, EchoDecisions, testing::ValuesIn(EchoCases), CaseName());

class TypingEchoTest : public testing::Test, public EchoFixture
{
};

// While a document, a part or the clipboard is read, typing says nothing; while a
// miscellaneous request is said (an earlier echo), it goes on.
TEST_F(TypingEchoTest, SaysNothingWhileReadingOtherThanMiscellaneous)
{
    SetEchoes(Letter | Word | Sentence);
    const std::pair<TReadType, bool> states[]
        = { { rtDoc, false }, { rtPart, false }, { rtClipboard, false }, { rtMisc, true } };
    for (const auto &[state, echoes] : states) {
        reading = state;
        EXPECT_EQ(!type(u"a"_s).isEmpty(), echoes) << state;
    }
}

// The editor tells what is typed before it goes in: the echo sees the text without it, and
// what the echo says is said once the key is in.
TEST_F(TypingEchoTest, EditorKeysReachTheEchoBeforeTheyGoIn)
{
    SetEchoes(Word | Sentence);
    editor.show();
    QStringList textsAtKey;
    QObject::connect(&editor, &TMemo::keyTyped, &editor,
                     [this, &textsAtKey] { textsAtKey.append(editor.Text()); });
    // Each key is echoed before the next is typed.
    auto type = [this](const char *Keys) {
        for (; *Keys; ++Keys) {
            QTest::keyClick(&editor, *Keys);
            QCoreApplication::processEvents();
        }
    };
    auto press = [this](Qt::Key Key) {
        QTest::keyClick(&editor, Key);
        QCoreApplication::processEvents();
    };
    type("Hello world");
    press(Qt::Key_Return);
    type("Go!");
    press(Qt::Key_Backspace);
    EXPECT_EQ(editor.Text(), u"Hello world\nGo"_s);
    EXPECT_EQ(textsAtKey.value(11), u"Hello world"_s);
    EXPECT_EQ(said, (QStringList { u"Hello"_s, u"world"_s, u"Hello world\nGo!"_s }));
}

// Characters an input method commits (a dead key's accent, a compose sequence, CJK) are
// echoed as typed ones; the text being composed is not.
TEST_F(TypingEchoTest, InputMethodCommitsAreEchoed)
{
    SetEchoes(Letter | Word);
    editor.SetText(u"caf"_s);
    editor.SetSelStart(3);
    QInputMethodEvent compose(u"\u00b4"_s, {});
    QCoreApplication::sendEvent(&editor, &compose);
    QCoreApplication::processEvents();
    QInputMethodEvent accent;
    accent.setCommitString(u"\u00e9"_s);
    QCoreApplication::sendEvent(&editor, &accent);
    QCoreApplication::processEvents();
    QInputMethodEvent blank;
    blank.setCommitString(u" "_s);
    QCoreApplication::sendEvent(&editor, &blank);
    QCoreApplication::processEvents();
    QInputMethodEvent cjk;
    cjk.setCommitString(u"\u4f60\u597d"_s);
    QCoreApplication::sendEvent(&editor, &cjk);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.Text(), u"caf\u00e9 \u4f60\u597d"_s);
    EXPECT_EQ(said, (QStringList { u"\u00e9"_s, u"caf\u00e9"_s, u"\u4f60\u597d"_s }));
}

// Keys typed faster than the echoes are asked for: each later echo replaces the one before,
// so only the last is asked for.
TEST_F(TypingEchoTest, KeysTypedInABurstSayTheLast)
{
    SetEchoes(Letter | Word);
    editor.show();
    QTest::keyClicks(&editor, u"ab c"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(said, QStringList { u"c"_s });
}

// A read-only editor types nothing and so says nothing.
TEST_F(TypingEchoTest, ReadOnlyEditorSaysNothing)
{
    SetEchoes(Letter | Word);
    editor.setReadOnly(true);
    QTest::keyClicks(&editor, u"ab "_s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(said.isEmpty());
}

} // namespace

// The echo reads its options once and again only after the store changed: a change through the
// option accessors, and one another program wrote that the store takes in when it writes.
TEST_F(TypingEchoTest, FollowsEveryChangeOfTheOptions)
{
    SetEchoes(Letter);
    EXPECT_EQ(type(u"a"_s), QStringList { u"a"_s });
    SetEchoes(0);
    EXPECT_EQ(type(u"b"_s), QStringList());
    ASSERT_TRUE(AppConfig->UpdateFile());

    TVxConfig band(path(u"config.ini"_s));
    band.SetBool(u"chkKeyToSpeech.Checked"_s, true, u"frmOptions"_s);
    ASSERT_TRUE(band.UpdateFile());
    EXPECT_EQ(type(u"c"_s), QStringList());
    ASSERT_TRUE(AppConfig->UpdateFile());
    EXPECT_EQ(type(u"d"_s), QStringList { u"d"_s });
}
