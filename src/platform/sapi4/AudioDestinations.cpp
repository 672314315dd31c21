/*
 * Gives speech its two destinations. AudioFileDest accepts a format and a file name, checks both,
 * and keeps them pending until takeFile() takes them once. MultiMediaDest owns a playback device
 * and the marked stream built over it. The factory functions create each destination behind its
 * interface.
 */
#include "AudioDestinations.h"

#include "Sapi4Engine.h"
#include "Sapi4Log.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace orv::sapi4 {

HRESULT AudioFileDest::WaveFormatSet(const orv::audio::WaveFormat &format)
{
    QString why;
    // An unsupported format is refused, and the earlier format stays in effect.
    if (!orv::audio::WaveFileWriter::isSupported(format, &why)) {
        m_error = why;
        qCWarning(lcSapi4) << m_error;
        return E_INVALIDARG;
    }
    m_format = format;
    return S_OK;
}

HRESULT AudioFileDest::Set(const QString &pszFile, quint32 dwFlags)
{
    Q_UNUSED(dwFlags)
    m_pending.clear();
    const QFileInfo file(pszFile);
    const QFileInfo folder(file.absolutePath());
    // The checks run in order, and the first that fails sets the message; a name that exists
    // neither as file nor folder passes when its folder exists and can be written.
    if (pszFile.isEmpty())
        m_error = u"No file name was given for the audio."_s;
    else if (file.isDir())
        m_error = u"%1 is a folder, not a file."_s.arg(pszFile);
    else if (!folder.isDir())
        m_error = u"The folder %1 does not exist."_s.arg(folder.filePath());
    else if (!folder.isWritable() || (file.exists() && !file.isWritable()))
        m_error = u"%1 cannot be written: the folder or the file is read-only."_s.arg(pszFile);
    else
        m_error.clear();
    if (!m_error.isEmpty()) {
        qCWarning(lcSapi4) << m_error;
        // An empty name is a bad argument; every other refusal returns access denied.
        return pszFile.isEmpty() ? E_INVALIDARG : E_ACCESSDENIED;
    }
    m_pending = file.absoluteFilePath();
    // The format is captured now, so a later WaveFormatSet() does not change a file already named.
    m_pendingFormat = m_format;
    return S_OK;
}

HRESULT AudioFileDest::Flush()
{
    // Each request completes its file before its AudioStop; nothing is left half-written.
    return S_OK;
}

HRESULT AudioFileDest::RealTimeGet(quint32 *pdwFactor)
{
    if (!pdwFactor)
        return E_POINTER;
    *pdwFactor = m_realTime;
    return S_OK;
}

HRESULT AudioFileDest::RealTimeSet(quint32 dwFactor)
{
    // The factor is only stored and handed back by RealTimeGet(); this class does not use it to
    // pace anything.
    m_realTime = dwFactor;
    return S_OK;
}

QString AudioFileDest::errorString() const
{
    return m_error;
}

QString AudioFileDest::takeFile(std::optional<orv::audio::WaveFormat> *format)
{
    // The error is set but the empty name is still returned, so the caller can test for it and
    // report errorString().
    if (m_pending.isEmpty())
        m_error = u"No file was named for the audio, or its name was refused."_s;
    *format = std::exchange(m_pendingFormat, std::nullopt);
    // Both the name and the format are cleared, so a file is used by one request at most.
    return std::exchange(m_pending, QString());
}

MultiMediaDest::MultiMediaDest(std::unique_ptr<orv::audio::AudioDevice> device)
    : m_device(std::move(device))
    , m_stream(std::make_unique<orv::audio::MarkedStream>(*m_device))
{ }

MultiMediaDest::~MultiMediaDest()
{
    // The stream goes before the device is closed, as the stream refers to it.
    m_stream.reset();
    m_device->close();
}

HRESULT CreateAudioFile(std::shared_ptr<IAudioFile> *ppAudioFile)
{
    if (!ppAudioFile)
        return E_POINTER;
    *ppAudioFile = std::make_shared<AudioFileDest>();
    return S_OK;
}

HRESULT CreateAudioMultiMediaDevice(std::shared_ptr<IAudioMultiMediaDevice> *ppDevice,
                                    AudioDeviceFactory factory)
{
    if (!ppDevice)
        return E_POINTER;
    // A missing factory and a factory that yields no device both give E_FAIL.
    std::unique_ptr<orv::audio::AudioDevice> device = factory ? factory() : nullptr;
    if (!device)
        return E_FAIL;
    *ppDevice = std::make_shared<MultiMediaDest>(std::move(device));
    return S_OK;
}

HRESULT CreateAudioMultiMediaDevice(std::shared_ptr<IAudioMultiMediaDevice> *ppDevice)
{
    // The default factory opens the sound card.
    return CreateAudioMultiMediaDevice(ppDevice,
                                       [] { return orv::audio::createSoundCardDevice(); });
}

} // namespace orv::sapi4
