#include "EventLoopGap.h"
#include "EventPump.h"
#include "SilentClipboardOwner.h"
#include "VxClipText.h"
#include "VxLineEditPaste.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// A line edit pastes what the clipboard and the selection hold; with an owner that never answers,
// neither the Paste keys nor the context menu hold the window, and the text stays as it was.
TEST(LineEditPasteX11, PasteAndItsMenuNeverWaitOnASilentOwner)
{
    TClipboardText clipboard(nullptr);
    new TLineEditPaste(clipboard);
    QSpinBox spin;
    spin.show();
    QLineEdit edit(u"Typed"_s);
    edit.show();
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));

    QGuiApplication::clipboard()->setText(u"Pasted here"_s);
    ASSERT_TRUE(pumpUntil([&] { return clipboard.MayHaveText(); }, 10000));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(pumpUntil([&] { return edit.text() == u"Pasted here"_s; }, 10000));
    // The middle button inserts the selection where it is pressed.
    QGuiApplication::clipboard()->setText(u" and more"_s, QClipboard::Selection);
    QTest::mouseClick(&edit, Qt::MiddleButton, {}, QPoint(edit.width() - 2, edit.height() / 2));
    ASSERT_TRUE(pumpUntil([&] { return edit.text() == u"Pasted here and more"_s; }, 10000));

    SilentClipboardOwner silent;
    ASSERT_TRUE(silent.isValid());
    ASSERT_TRUE(pumpUntil([&] { return !clipboard.MayHaveText(); }, 10000));
    const EventLoopGap gap;

    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(4, 4),
                                edit.mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(&edit, &menuEvent);
    // A spin box's keys and menu are its own, for the line edit inside it.
    QTest::keyClick(&spin, Qt::Key_V, Qt::ControlModifier);
    QContextMenuEvent spinMenuEvent(QContextMenuEvent::Mouse, QPoint(4, 4),
                                    spin.mapToGlobal(QPoint(4, 4)));
    // A menu that holds the event loop until it closes would hold the test: it is closed.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, &closer, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    closer.start(1000);
    QCoreApplication::sendEvent(&spin, &spinMenuEvent);
    closer.stop();
    for (QWidget *owner : { static_cast<QWidget *>(&edit), static_cast<QWidget *>(&spin) }) {
        auto *menu = owner->findChild<QMenu *>();
        ASSERT_NE(menu, nullptr);
        QStringList enabled;
        for (const QAction *action : menu->actions())
            if (action->isEnabled())
                enabled << action->text().section(u'\t', 0, 0);
        EXPECT_FALSE(enabled.contains(QLineEdit::tr("&Paste"))) << enabled.join(u' ').toStdString();
        EXPECT_EQ(enabled.contains(QAbstractSpinBox::tr("&Step up")), owner == &spin);
        menu->close();
    }

    ASSERT_TRUE(pumpUntil([&] { return !clipboard.IsReading(); }, 20000));
    pumpFor(300);
    EXPECT_EQ(edit.text(), u"Pasted here and more"_s);
    EXPECT_EQ(spin.value(), 0);
    EXPECT_GT(silent.requestsIgnored(), 0);
    EXPECT_LT(gap.longestMs(), 3000) << "the window waited for the clipboard's owner";
}
