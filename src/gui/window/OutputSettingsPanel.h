#pragma once

#include <QFrame>

class QComboBox;
class QLineEdit;
class QPushButton;

// The settings panel below the task list (panBottomCenter): the profile in
// use with Detail, which opens it in the settings dialog, and the output
// folder with Browse and Open. A batch shows its progress in its place.
class OutputSettingsPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OutputSettingsPanel)

public:
    explicit OutputSettingsPanel(QWidget* parent);

    QComboBox* profileBox() const { return m_profile; }
    QLineEdit* outputFolderBox() const { return m_outputFolder; }
    QString outputFolder() const;
    // The controls that take the focus, in reading order.
    QList<QWidget*> focusOrder() const;

signals:
    // The user picked a profile in the box.
    void profileChosen();
    // Detail was pressed.
    void detailWanted();

private:
    void browseForFolder();  // Browse
    void openOutputFolder(); // Open

    QComboBox* m_profile;
    QPushButton* m_detail;
    QLineEdit* m_outputFolder;
    QPushButton* m_browse;
    QPushButton* m_open;
};
