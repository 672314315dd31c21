/*
 * Declares two sink classes that each hold a non-owning pointer to the "SAPI 4" side and implement
 * an engine callback interface. The owner creates them with itself as AOwner and hands them to an
 * engine. Before the owner goes away, it calls Detach so that callbacks still arriving from the
 * engine find nullptr and return without touching it.
 */
#pragma once

#include "TTSInterfaces.h"

// Only declared, since the sinks hold nothing but a pointer to it.
class TVxSpeechSapi4;

// The notification sinks the component hands to a "SAPI 4" engine. Each forwards to the
// component's "SAPI 4" side until that side detaches it; an engine may hold a sink longer.
class TTSNotifySink final : public orv::sapi4::ITTSNotifySink2W
{
public:
    explicit TTSNotifySink(TVxSpeechSapi4 *AOwner);
    // After this call every callback only returns S_OK, so it has to run before the owner is
    // destroyed.
    void Detach() { FOwner = nullptr; }

    orv::sapi4::HRESULT AttribChanged(quint32 dwAttribute) override;
    orv::sapi4::HRESULT AudioStart(orv::sapi4::QWORD qTimeStamp) override;
    orv::sapi4::HRESULT AudioStop(orv::sapi4::QWORD qTimeStamp) override;
    orv::sapi4::HRESULT Visual(orv::sapi4::QWORD qTimeStamp, char16_t cIPAPhoneme,
                               char cEnginePhoneme, quint32 dwHints,
                               const orv::sapi4::TTSMOUTH *pTTSMouth) override;
    orv::sapi4::HRESULT Error(const std::shared_ptr<orv::sapi4::ITTSErrorW> &error) override;
    orv::sapi4::HRESULT Warning(const std::shared_ptr<orv::sapi4::ITTSErrorW> &warning) override;
    orv::sapi4::HRESULT VisualFuture(quint32 dwMilliseconds, orv::sapi4::QWORD qTimeStamp,
                                     char16_t cIPAPhoneme, char cEnginePhoneme, quint32 dwHints,
                                     const orv::sapi4::TTSMOUTH *pTTSMouth) override;

private:
    // Not owned; each callback checks it before forwarding.
    TVxSpeechSapi4 *FOwner = nullptr;
};

// Takes the engine's notifications about the text buffer; only word positions reach the owner, and
// their byte offset is passed on unchanged.
class TTSBufNotifySink final : public orv::sapi4::ITTSBufNotifySink
{
public:
    explicit TTSBufNotifySink(TVxSpeechSapi4 *AOwner);
    void Detach() { FOwner = nullptr; }

    orv::sapi4::HRESULT TextDataDone(orv::sapi4::QWORD qTimeStamp, quint32 dwFlags) override;
    orv::sapi4::HRESULT TextDataStarted(orv::sapi4::QWORD qTimeStamp) override;
    orv::sapi4::HRESULT BookMark(orv::sapi4::QWORD qTimeStamp, quint32 dwMarkNum) override;
    orv::sapi4::HRESULT WordPosition(orv::sapi4::QWORD qTimeStamp, quint32 dwByteOffset) override;

private:
    TVxSpeechSapi4 *FOwner = nullptr;
};
