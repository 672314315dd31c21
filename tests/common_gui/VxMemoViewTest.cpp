#include "MemoSupport.h"
#include "VxFormLayout.h"
#include "VxMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCharFormat>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// What the editor shows: scrolling, wrapping, colours, the input method and its menu.

TEST(Memo, LargeTextScrollsToItsEndAndDrawsIt)
{
    QString text;
    const int lines = 300000;
    text.reserve(lines * 12);
    for (int i = 0; i < lines; ++i)
        text += u"line %1\n"_s.arg(i);
    text += u"THE END"_s;
    TShownMemo m(text);
    EXPECT_EQ(m.memo.lineCount(), lines + 1);
    QScrollBar *bar = m.memo.verticalScrollBar();
    // The bar runs to the line that starts the last page.
    EXPECT_EQ(bar->maximum(), lines + 1 - bar->pageStep());

    m.memo.setCaretPosition(m.memo.textLength());
    m.memo.ensureCaretVisible();
    EXPECT_GT(bar->value(), lines - bar->pageStep() - 1);
    EXPECT_LE(bar->value(), lines);
    const QRect caret = m.memo.characterRect(m.memo.caretPosition());
    ASSERT_FALSE(caret.isEmpty());
    EXPECT_TRUE(m.view()->rect().contains(caret));

    // The last line is drawn in the text colour where the caret says it is.
    const QImage shot = m.view()->grab().toImage();
    const QColor ink = m.memo.palette().color(QPalette::Text);
    const QRect row(0, caret.top(), m.view()->width(), caret.height());
    EXPECT_GT(Count(shot, row, ink), 20);

    // Ctrl+Home goes back to the top at once; a page down moves caret and window a page.
    QTest::keyClick(&m.memo, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0);
    QTest::keyClick(&m.memo, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), bar->pageStep());
    EXPECT_EQ(m.memo.caretLine(), bar->pageStep());
    QTest::keyClick(&m.memo, Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(m.memo.SelStart(), 0);
    EXPECT_EQ(m.memo.SelLength(),
              m.memo.textMid(0, 200).indexOf(u"line %1"_s.arg(bar->pageStep())));
    QTest::keyClick(&m.memo, Qt::Key_Left);
    EXPECT_EQ(m.memo.positionAt(m.memo.characterRect(5).center()), 5);
}

TEST(Memo, WindowStaysFullWhenTheEndOfTheTextGoes)
{
    QString text;
    for (int i = 0; i < 100; ++i)
        text += u"line %1\n"_s.arg(i);
    TShownMemo m(text);
    QTest::keyClick(&m.memo, Qt::Key_End, Qt::ControlModifier);
    // A jump to the end shows a full last page.
    const int last = m.memo.characterRect(m.memo.caretPosition()).bottom();
    const int lineHeight = m.memo.characterRect(m.memo.caretPosition()).height();
    EXPECT_GT(last, m.view()->height() - 2 * lineHeight);
    m.memo.setCaretPosition(m.memo.textLength() - 30, true);
    QTest::keyClick(&m.memo, Qt::Key_Delete);
    // The new last line sits where the old one did, with the lines before it above.
    EXPECT_EQ(m.memo.characterRect(m.memo.textLength()).bottom(), last);
    // Growing the window at the end shows more of the text above, not empty room below.
    m.memo.resize(400, 500);
    EXPECT_GT(m.memo.characterRect(m.memo.textLength()).bottom(),
              m.view()->height() - 2 * lineHeight);
}

TEST(Memo, CaretStaysVisibleInAParagraphTallerThanTheWindow)
{
    QString para;
    for (int i = 0; i < 400; ++i)
        para += u"word "_s;
    TShownMemo m(u"top\n"_s + para + u"\nbottom"_s, QSize(200, 120));
    const int end = 4 + int(para.size()) - 10;
    m.memo.setCaretPosition(end);
    m.memo.ensureCaretVisible();
    EXPECT_TRUE(m.view()->rect().contains(m.memo.characterRect(end)));
    EXPECT_TRUE(m.memo.characterRect(0).isEmpty());
    // Moving up row by row stays inside the paragraph and keeps the caret on screen.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(&m.memo, Qt::Key_Up);
    EXPECT_EQ(m.memo.caretLine(), 1);
    EXPECT_TRUE(m.view()->rect().contains(m.memo.characterRect(m.memo.caretPosition())));
}

TEST(Memo, NoWrapScrollsSideways)
{
    TShownMemo m(QString(300, u'w') + u"\nshort"_s);
    m.memo.SetWordWrapEx(false);
    QTest::keyClick(&m.memo, Qt::Key_End);
    QScrollBar *bar = m.memo.horizontalScrollBar();
    EXPECT_GT(bar->value(), 0);
    EXPECT_GE(bar->maximum(), bar->value());
    EXPECT_TRUE(m.view()->rect().contains(m.memo.characterRect(m.memo.caretPosition())))
        << m.memo.characterRect(m.memo.caretPosition()).x() << " " << bar->value() << " "
        << bar->maximum() << " " << m.view()->width();
    QTest::keyClick(&m.memo, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
}

TEST(Memo, TurningWrapOnOrOffKeepsTheCaretInTheWindow)
{
    QString text;
    for (int i = 0; i < 60; ++i)
        text += u"line %1 "_s.arg(i) + QString(120, u'w') + u' ' + QString(120, u'v') + u'\n';
    TShownMemo m(text);
    m.memo.SetWordWrapEx(false);
    const int caret = int(text.indexOf(u"line 30 "_s)) + 200;
    m.memo.setCaretPosition(caret);
    m.memo.ensureCaretVisible();
    ASSERT_TRUE(m.view()->rect().contains(m.memo.characterRect(caret)));
    // Wrapped, the rows above the caret push its line down out of the window.
    m.memo.SetWordWrapEx(true);
    EXPECT_TRUE(m.view()->rect().contains(m.memo.characterRect(caret)));
    m.memo.setCaretPosition(int(text.indexOf(u"line 55 "_s)) + 230);
    m.memo.ensureCaretVisible();
    m.memo.SetWordWrapEx(false);
    EXPECT_TRUE(m.view()->rect().contains(m.memo.characterRect(m.memo.caretPosition())));
}

TEST(Memo, DrawsInTheColoursTheProgramSets)
{
    TShownMemo m(u"coloured text"_s);
    // As the main window sets them: Base for the background, the font colour for the text.
    QPalette palette = m.memo.palette();
    palette.setColor(QPalette::Base, QColor(0, 0, 128));
    m.memo.setPalette(palette);
    SetWidgetFontColor(m.memo, 0x0000FFFF); // yellow, as 0x00BBGGRR
    m.memo.setCaretPosition(0);
    const QImage shot = m.view()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(m.view()->width() - 2, m.view()->height() - 2), QColor(0, 0, 128));
    EXPECT_GT(Count(shot, m.memo.characterRect(1), QColor(255, 255, 0)), 5);
}

TEST(Memo, SelectionStaysVisibleWithoutFocus)
{
    TShownMemo m(u"spoken word here"_s);
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    other.setFocus();
    ASSERT_FALSE(m.memo.hasFocus());
    m.memo.SetSelStart(7);
    m.memo.SetSelLength(4);
    const QImage shot = m.view()->grab().toImage();
    QColor highlight = m.memo.palette().color(QPalette::Inactive, QPalette::Highlight);
    if (highlight == m.memo.palette().color(QPalette::Inactive, QPalette::Base))
        highlight = m.memo.palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_GT(Count(shot, m.memo.characterRect(8), highlight), 10);
    EXPECT_EQ(Count(shot, m.memo.characterRect(2), highlight), 0);
}

TEST(Memo, InputMethodPreeditAndCommit)
{
    TShownMemo m(u"ab\ncd"_s);
    m.memo.setCaretPosition(4);
    EXPECT_TRUE(m.memo.inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_EQ(m.memo.inputMethodQuery(Qt::ImSurroundingText).toString(), u"cd"_s);
    EXPECT_EQ(m.memo.inputMethodQuery(Qt::ImCursorPosition).toInt(), 1);
    EXPECT_TRUE(m.memo.inputMethodQuery(Qt::ImHints).toInt() & Qt::ImhMultiLine);
    const QRect caret = m.memo.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_TRUE(m.memo.rect().contains(caret));

    // The input method hears of every caret move, so its candidate window follows.
    QSignalSpy followed(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged);
    QTest::keyClick(&m.memo, Qt::Key_Right);
    EXPECT_EQ(followed.count(), 1);
    EXPECT_EQ(QGuiApplication::inputMethod()->cursorRectangle().toRect().x() - caret.x(),
              m.memo.characterRect(5).x() - m.memo.characterRect(4).x());
    QTest::keyClick(&m.memo, Qt::Key_Left);

    QTextCharFormat underline;
    underline.setFontUnderline(true);
    QInputMethodEvent preedit(u"\u3042\u3044"_s,
                              { { QInputMethodEvent::Cursor, 2, 1, {} },
                                { QInputMethodEvent::TextFormat, 0, 2, underline } });
    QSignalSpy changed(&m.memo, &TMemo::textChanged);
    QApplication::sendEvent(&m.memo, &preedit);
    EXPECT_EQ(m.memo.Text(), u"ab\ncd"_s);
    EXPECT_EQ(changed.count(), 0);
    // The composed text is drawn: the caret moved right past it.
    EXPECT_GT(m.memo.inputMethodQuery(Qt::ImCursorRectangle).toRect().x(), caret.x());

    QInputMethodEvent commit;
    commit.setCommitString(u"\u4E9C"_s, -1, 1);
    QApplication::sendEvent(&m.memo, &commit);
    EXPECT_EQ(m.memo.Text(), u"ab\n\u4E9Cd"_s);
    EXPECT_EQ(m.memo.caretPosition(), 4);
    EXPECT_EQ(changed.count(), 1);
    m.memo.undo();
    EXPECT_EQ(m.memo.Text(), u"ab\ncd"_s);

    // A commit over a selection replaces it, and one undo brings the selection's text back.
    m.memo.SetSelStart(3);
    m.memo.SetSelLength(2);
    QSignalSpy contents(&m.memo, &TMemo::contentsChange);
    QInputMethodEvent over;
    over.setCommitString(u"X"_s);
    QApplication::sendEvent(&m.memo, &over);
    EXPECT_EQ(m.memo.Text(), u"ab\nX"_s);
    m.memo.undo();
    EXPECT_EQ(m.memo.Text(), u"ab\ncd"_s);
    EXPECT_EQ(contents.last(), (QList<QVariant> { 3, 1, 2 }));

    // Turning read-only while composing drops the composition from the screen.
    m.memo.setCaretPosition(4);
    const int plain = m.memo.inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
    QApplication::sendEvent(&m.memo, &preedit);
    EXPECT_GT(m.memo.inputMethodQuery(Qt::ImCursorRectangle).toRect().x(), plain);
    m.memo.setReadOnly(true);
    EXPECT_EQ(m.memo.inputMethodQuery(Qt::ImCursorRectangle).toRect().x(), plain);
    EXPECT_EQ(m.memo.Text(), u"ab\ncd"_s);
}

TEST(Memo, ContextMenuFollowsState)
{
    TShownMemo m(u"some text"_s);
    EXPECT_EQ(m.memo.focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(m.memo.acceptDrops());
    QTest::keyClicks(&m.memo, u"x"_s);
    m.memo.SetSelStart(5);
    m.memo.SetSelLength(4);
    QGuiApplication::clipboard()->clear();

    QMap<QString, bool> enabled;
    QTimer::singleShot(0, &m.memo, [&enabled] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *a : menu->actions()) {
            if (!a->isSeparator())
                enabled.insert(a->text().remove(u'&'), a->isEnabled());
        }
        menu->close();
    });
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(10, 10),
                        m.view()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(m.view(), &e);
    const QMap<QString, bool> expected { { u"Undo"_s, true },      { u"Redo"_s, false },
                                         { u"Cut"_s, true },       { u"Copy"_s, true },
                                         { u"Paste"_s, false },    { u"Delete"_s, true },
                                         { u"Select All"_s, true } };
    EXPECT_EQ(enabled, expected);

    // The menu key opens it at the caret.
    QPoint shownAt;
    QTimer::singleShot(0, &m.memo, [&shownAt] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            shownAt = menu->pos();
            menu->close();
        }
    });
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(200, 150),
                          m.memo.mapToGlobal(QPoint(200, 150)));
    QApplication::sendEvent(&m.memo, &key);
    EXPECT_EQ(shownAt, m.view()->mapToGlobal(m.memo.characterRect(9).bottomLeft()));
}

TEST(Memo, TextThatFitsLeavesNothingToScroll)
{
    TShownMemo m(u"one\ntwo\nthree"_s);
    EXPECT_EQ(m.memo.verticalScrollBar()->maximum(), 0);
    const QRect first = m.memo.characterRect(0);
    QWheelEvent down(QPointF(50, 50), m.view()->mapToGlobal(QPointF(50, 50)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m.view(), &down);
    EXPECT_EQ(m.memo.characterRect(0), first);
}

TEST(Memo, WheelScrollsRowsAndDragScrollsTheWindow)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += u"line %1\n"_s.arg(i);
    TShownMemo m(text);
    QScrollBar *bar = m.memo.verticalScrollBar();
    QWheelEvent down(QPointF(50, 50), m.view()->mapToGlobal(QPointF(50, 50)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m.view(), &down);
    EXPECT_EQ(bar->value(), QApplication::wheelScrollLines());

    // Dragging below the window keeps scrolling and selecting while the button is held.
    QTest::mousePress(m.view(), Qt::LeftButton, {},
                      m.memo.characterRect(m.memo.textMid(0, 200).indexOf(u"line 5"_s)).center());
    const QPoint below(20, m.view()->height() + 30);
    QMouseEvent move(QEvent::MouseMove, below, m.view()->mapToGlobal(below), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m.view(), &move);
    EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->value() >= 20; }));
    QTest::mouseRelease(m.view(), Qt::LeftButton, {}, below);
    const int value = bar->value();
    QTest::qWait(150);
    EXPECT_EQ(bar->value(), value);
    EXPECT_TRUE(m.memo.SelText().startsWith(u"line 5\n"_s));
    EXPECT_GT(m.memo.caretLine(), 20);
    EXPECT_TRUE(m.view()->rect().contains(m.memo.characterRect(m.memo.caretPosition())));
}

TEST(Memo, WheelScrollsInsideATallParagraph)
{
    QString para;
    for (int i = 0; i < 300; ++i)
        para += u"word "_s;
    TShownMemo m(para + u"\nnext"_s, QSize(200, 120));
    const QRect before = m.memo.characterRect(0);
    ASSERT_FALSE(before.isEmpty());
    QWheelEvent down(QPointF(50, 50), m.view()->mapToGlobal(QPointF(50, 50)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m.view(), &down);
    // Still at the first line, but its first rows went up out of the window.
    EXPECT_TRUE(m.memo.characterRect(0).isEmpty());
    const int row = m.memo.positionAt(QPoint(10, 6));
    EXPECT_GT(row, 0);
    EXPECT_LT(row, para.size());
    // The row above the window leaves no sliver in the margin over the first row.
    const QImage shot = m.view()->grab().toImage();
    const QColor ink = m.memo.palette().color(QPalette::Text);
    EXPECT_EQ(Count(shot, QRect(0, 0, shot.width(), m.memo.characterRect(row).top()), ink), 0);

    // The bar counts rows, so its thumb shows how much of the paragraph is in the window
    // and moves while the window scrolls through it.
    QScrollBar *bar = m.memo.verticalScrollBar();
    EXPECT_EQ(bar->value(), QApplication::wheelScrollLines());
    EXPECT_GT(bar->maximum(), bar->pageStep());
    bar->setValue(bar->maximum() / 2);
    const int middle = m.memo.positionAt(QPoint(10, 6));
    EXPECT_GT(middle, para.size() / 4);
    EXPECT_LT(middle, para.size() * 3 / 4);
    bar->setValue(bar->maximum());
    EXPECT_TRUE(m.view()->rect().contains(m.memo.characterRect(m.memo.textLength())));
    bar->setValue(0);
    EXPECT_FALSE(m.memo.characterRect(0).isEmpty());
}

TEST(Memo, ScrollBarCountsRowsRightAfterEdits)
{
    QString text;
    for (int i = 0; i < 10000; ++i) {
        text += i % 7 == 0 ? u"a longer line that wraps in a narrow window %1\n"_s.arg(i)
                           : u"line %1\n"_s.arg(i);
    }
    TShownMemo m(text, QSize(200, 120));
    TShownMemo fresh({}, QSize(200, 120));
    QScrollBar *bar = m.memo.verticalScrollBar();
    QScrollBar *freshBar = fresh.memo.verticalScrollBar();
    // The edited editor's bar maps rows as one given the same text afresh.
    const auto same = [&] {
        fresh.memo.SetText(m.memo.Text());
        if (bar->maximum() != freshBar->maximum())
            return false;
        bar->setValue(bar->maximum() * 2 / 3);
        freshBar->setValue(bar->value());
        return m.memo.positionAt(QPoint(10, 6)) == fresh.memo.positionAt(QPoint(10, 6));
    };
    ASSERT_TRUE(same());
    // Typing that wraps a line, a new line break near the top, the end of the text cut off.
    m.memo.setCaretPosition(m.memo.textLength() / 2);
    QTest::keyClicks(&m.memo, QString(200, u'x'));
    EXPECT_TRUE(same());
    m.memo.setCaretPosition(10);
    QTest::keyClick(&m.memo, Qt::Key_Return);
    EXPECT_TRUE(same());
    m.memo.setCaretPosition(m.memo.textLength() / 3);
    m.memo.setCaretPosition(m.memo.textLength(), true);
    QTest::keyClick(&m.memo, Qt::Key_Delete);
    EXPECT_TRUE(same());
}

// Bytes of a file that were no UTF-8 stand in the text as lone surrogates: each is drawn as a
// mark of its own, is one step of the caret and goes with one key, the rest left as it was.
TEST(Memo, StrayBytesShowAsOneCharacterEach)
{
    const QString text = u"caf\xDCE9\xDCFF x"_s;
    TShownMemo m(text);
    const QImage shot = m.view()->grab().toImage();
    const QColor ink = m.memo.palette().color(QPalette::Text);
    EXPECT_GT(Count(shot, m.memo.characterRect(3), ink), 5);
    EXPECT_GT(m.memo.characterRect(4).left(), m.memo.characterRect(3).left());

    m.memo.setCaretPosition(2);
    QList<int> steps;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(&m.memo, Qt::Key_Right);
        steps.append(m.memo.caretPosition());
    }
    EXPECT_EQ(steps, (QList<int> { 3, 4, 5, 6 }));
    m.memo.setCaretPosition(4);
    QTest::keyClick(&m.memo, Qt::Key_Delete);
    EXPECT_EQ(m.memo.Text(), u"caf\xDCE9 x"_s);
}
