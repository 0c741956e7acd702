#include "core/conversion/FirstFrame.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace {

// One picture, no sound or subtitles, at most as wide as the preview shows
// it sharply, so that a large video gives a small file quickly.
const QString FrameOptions = QStringLiteral(" -an -sn -frames:v 1 -update 1 -vf scale=w='min(480,iw)':h=-2");

} // namespace

FirstFrame::FirstFrame(const QString& encoderPath, const QString& folder, QObject* parent)
    : QObject(parent), m_encoderPath(encoderPath), m_folder(folder)
{
    connect(&m_encoder, &EncoderProcess::finished, this, &FirstFrame::runEnded);
    connect(&m_encoder, &EncoderProcess::failedToStart, this, [this] { runEnded(1, false); });
}

void FirstFrame::request(const QString& input)
{
    m_next = input;
    if (m_encoder.isRunning()) {
        m_current.clear();
        m_encoder.stop();
        return;
    }
    startNext();
}

void FirstFrame::cancel()
{
    m_next.clear();
    m_current.clear();
    m_encoder.stop();
}

void FirstFrame::startNext()
{
    m_current = std::exchange(m_next, QString());
    if (m_current.isEmpty())
        return;
    if (!m_output.isEmpty())
        QFile::remove(m_output);
    m_output = QDir(m_folder).filePath(QStringLiteral("frame-%1.png").arg(++m_count));
    if (!m_encoder.start(m_encoderPath, ConvertCommand(m_current, FrameOptions, m_output))) {
        emit taken(std::exchange(m_current, QString()), QString());
        startNext();
    }
}

void FirstFrame::runEnded(int exitCode, bool crashed)
{
    // A run let go for another file reports nothing.
    const QString input = std::exchange(m_current, QString());
    if (!input.isEmpty()) {
        const bool made = exitCode == 0 && !crashed && QFile::exists(m_output);
        emit taken(input, made ? m_output : QString());
    }
    startNext();
}
