#pragma once

#include "core/conversion/EncoderProcess.h"

#include <QObject>
#include <QString>

// Takes the first picture of a video file through the encoder, which runs
// confined and reads nothing but media, into a PNG file of its own: a
// picture of a task is shown without handing the file to a reader that
// runs unconfined. One picture is taken at a time; asking for another file
// drops the one being taken.
class FirstFrame final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FirstFrame)

public:
    // The pictures are written into `folder`, which exists; each new one
    // replaces the last.
    FirstFrame(const QString& encoderPath, const QString& folder, QObject* parent = nullptr);

    // Takes the first picture of `input`, after the one being taken now has
    // been let go.
    void request(const QString& input);
    // Drops the picture being taken or waiting to be: nothing more is reported.
    void cancel();

signals:
    // The picture of `input`, in `imageFile`; empty when the file gave none
    // (no video in it, or one the encoder cannot read).
    void taken(const QString& input, const QString& imageFile);

private:
    void startNext();
    void runEnded(int exitCode, bool crashed);

    QString m_encoderPath;
    QString m_folder;
    EncoderProcess m_encoder;
    // The file whose picture is being taken, and the one asked for next.
    QString m_current;
    QString m_next;
    QString m_output;
    int m_count = 0;
};
