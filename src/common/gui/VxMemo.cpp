#include "VxMemo.h"

TMemo::TMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    SetWordWrapEx(true);
}

TMemo::~TMemo() = default;

bool TMemo::WordWrapEx() const
{
    return lineWrapMode() != QPlainTextEdit::NoWrap;
}

void TMemo::SetWordWrapEx(bool Value)
{
    setLineWrapMode(Value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Value ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}
