#pragma once

#include "ReadingSession.h"

#include <QObject>
#include <QString>
#include <QStringView>
#include <QTimer>

#include <functional>

class TMemo;

// Typing echo: speaks the letter, the word or the sentence the user has just typed into a
// document editor, as the three options "chkKeyToSpeech", "chkWordToSpeech" and
// "chkSentenceToSpeech" ask. Nothing is echoed while a document, a part or the clipboard is
// read.
class TTypingEcho final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTypingEcho)

public:
    // ReadType tells what is being read; Speak hands a text to the reading session as a
    // miscellaneous request.
    using TReadTypeSource = std::function<TReadType()>;
    using TSpeak = std::function<void(const QString &Text)>;
    TTypingEcho(TReadTypeSource ReadType, TSpeak Speak, QObject *parent = nullptr);

    // The editor's user is typing Key (a character, "\n" for a line break, "\b" for
    // Backspace, or what an input method commits) at the caret, before it goes in. What to
    // say is taken from the text now; it is said once the key has gone in, since ending the
    // speech before waits for the voice while later keys arrive. Of the echoes that apply,
    // the last is said: a later request replaces an earlier one. Never throws: a failure is
    // logged.
    void EditorKeyPress(TMemo *Sender, const QString &Key);

    // The text from the last of Delimiters before Caret (that delimiter included) up to Caret,
    // blanks and control characters trimmed off both ends; from the text's start when no
    // delimiter comes before the caret.
    [[nodiscard]] static QString TextBeforeCaret(const TMemo &Editor, QStringView Delimiters);

private:
    struct TEchoOptions
    {
        bool Key = false;
        bool Word = false;
        bool Sentence = false;
    };

    // The three options, read again only once the configuration store changed.
    const TEchoOptions &EchoOptions();
    void SayPending();

    TReadTypeSource m_readType;
    TSpeak m_speak;
    // What the next request says; empty while none is queued.
    QString m_pending;
    // Makes the request once the key has gone in.
    QTimer m_sayTimer;
    TEchoOptions m_options;
    // The store's change stamp the options were read at; 0 for none.
    quint64 m_optionsStamp = 0;
};
