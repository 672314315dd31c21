#pragma once

#include "VxMemo.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

// A memo on screen with the focus, in a fixed-pitch font so columns map to x.
struct TShownMemo
{
    TMemo memo;

    explicit TShownMemo(const QString &Text = {}, QSize Size = QSize(400, 300))
    {
        memo.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
        memo.resize(Size);
        memo.SetText(Text);
        memo.show();
        QApplication::setActiveWindow(&memo);
        memo.setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&memo));
    }

    QPoint pointOf(int Pos) const { return memo.characterRect(Pos).center(); }
    QWidget *view() const { return memo.viewport(); }
};

// Pixels of about Color in Area: glyph edges are blended into the background.
inline int Count(const QImage &Image, QRect Area, const QColor &Color)
{
    int n = 0;
    for (int y = std::max(0, Area.top()); y <= std::min(Image.height() - 1, Area.bottom()); ++y) {
        for (int x = std::max(0, Area.left()); x <= std::min(Image.width() - 1, Area.right());
             ++x) {
            const QColor c = Image.pixelColor(x, y);
            const int distance = std::abs(c.red() - Color.red())
                + std::abs(c.green() - Color.green()) + std::abs(c.blue() - Color.blue());
            n += distance <= 96 ? 1 : 0;
        }
    }
    return n;
}
