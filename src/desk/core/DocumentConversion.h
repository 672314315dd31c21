#pragma once

#include "DocConvert.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

// Converts one document into its text file on a thread of its own, so the window keeps
// answering while a converter works; the converter's time-out still bounds it. One
// conversion at a time.
class TDocumentConversion final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDocumentConversion)

public:
    explicit TDocumentConversion(QObject *parent = nullptr);
    // Cancels a conversion under way and waits for its thread.
    ~TDocumentConversion() override;

    // Starts converting SourceFile into TxtFile (ConvertDocument); false, with nothing
    // started, while another conversion runs.
    bool Start(const QString &SourceFile, const QString &TxtFile);
    // Ends the conversion under way as soon as it can; it then finishes as cancelled and
    // writes no text file.
    void Cancel();
    [[nodiscard]] bool IsRunning() const { return m_thread != nullptr; }

Q_SIGNALS:
    // In this object's thread, once per Start, after the thread ended.
    void finished(const TConvertResult &Result);

private:
    void threadFinished();

    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancel = false;
    TConvertResult m_result;
};
