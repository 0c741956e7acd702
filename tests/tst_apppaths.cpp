/*
 * Checks how the program chooses between a portable layout and an installed one, and how profiles
 * are gathered from two folders. In the portable layout, preferences, user profiles and output sit
 * in the program directory. In the installed layout they go under the given config, data and video
 * folders. AppPathsFor is tested as a pure decision over folders and a writable flag, and
 * LocateAppPaths against a real temporary folder whose write permission is taken away.
 * ListProfileNames and ProfilePathIn are tested over temporary shipped and user folders of empty
 * .apf files.
 */
#include "core/platform/AppPaths.h"
#include "core/profiles/ProfileCatalogue.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TestAppPaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decision_data();
    void decision();
    void readOnlyDirectoryUsesUserFolders();
    void mergedCatalogue();
    void profileLookupOverBothFolders();
};

namespace {

// Creates an empty file; the QVERIFY records a failure, but it returns only from this helper.
void touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

void TestAppPaths::initTestCase()
{
    // Keeps LocateAppPaths away from the real user's folders.
    QStandardPaths::setTestModeEnabled(true);
}

void TestAppPaths::decision_data()
{
    QTest::addColumn<QString>("programDirectory");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("portable");

    // Writable folders are portable unless the path has the lib/framewright layout of an
    // installation.
    QTest::addRow("build folder") << "/home/u/fw/build/bin/" << true << true;
    QTest::addRow("portable copy on a stick") << "/media/stick/Framewright/" << true << true;
    QTest::addRow("portable copy on a read-only medium") << "/media/cdrom/Framewright/" << false << false;
    // Root can write anywhere: the layout alone says it is installed.
    QTest::addRow("installed, writable by root") << "/usr/lib/framewright/" << true << false;
    QTest::addRow("installed under another prefix") << "/opt/fw/lib/framewright/" << false << false;
    QTest::addRow("installed into a staging folder") << "/tmp/stage/usr/local/lib/framewright/" << true << false;
    // The layout match wants the folder named exactly framewright, inside a lib folder.
    QTest::addRow("a lib folder of another name") << "/usr/lib/framewright-old/" << true << true;
    QTest::addRow("a framewright folder not in lib") << "/home/u/framewright/" << true << true;
}

void TestAppPaths::decision()
{
    QFETCH(QString, programDirectory);
    QFETCH(bool, writable);
    QFETCH(bool, portable);

    // The config and video folders lack a trailing slash and the data folder has one; the results
    // show slashes added where needed.
    const AppPaths paths =
        AppPathsFor(programDirectory, writable, QStringLiteral("/home/u/.config/framewright"),
                    QStringLiteral("/home/u/.local/share/framewright/"), QStringLiteral("/home/u/Videos"));
    QCOMPARE(paths.portable, portable);
    // The program's own files stay in the program directory either way.
    QCOMPARE(paths.programDirectory, programDirectory);
    // The program directory already ends in a slash, so names are appended directly.
    QCOMPARE(paths.encoderPath, programDirectory + "wmaspi.dll");
    QCOMPARE(paths.shippedProfileFolder, programDirectory + "Profiles/");
    if (portable) {
        QCOMPARE(paths.preferencesFile, programDirectory + "Preferences.ini");
        // When portable, the user's profiles and the shipped ones share one folder.
        QCOMPARE(paths.userProfileFolder, paths.shippedProfileFolder);
        QCOMPARE(paths.defaultOutputFolder, programDirectory);
    } else {
        QCOMPARE(paths.preferencesFile, QStringLiteral("/home/u/.config/framewright/Preferences.ini"));
        QCOMPARE(paths.userProfileFolder, QStringLiteral("/home/u/.local/share/framewright/Profiles/"));
        QCOMPARE(paths.defaultOutputFolder, QStringLiteral("/home/u/Videos/"));
    }
}

void TestAppPaths::readOnlyDirectoryUsesUserFolders()
{
    // Root writes through missing permissions, so the read-only case cannot be seen.
    if (::geteuid() == 0)
        QSKIP("root writes into read-only folders; tst_apppaths_unprivileged runs this as an ordinary user");
    // A home folder of the test's own: the user it runs as may have none
    // that it can write.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // The guard puts HOME back whichever way the test leaves.
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", realHome); });
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("framewright"));
    // While the folder is writable, the program counts as portable.
    QVERIFY(LocateAppPaths(program).portable);

    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const AppPaths paths = LocateAppPaths(program);
    // Write access is restored before the checks, so a failing check cannot leave a folder the
    // temporary directory cannot delete.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(!paths.portable);
    QVERIFY(!paths.preferencesFile.startsWith(dir.path()));
    QVERIFY2(paths.preferencesFile.startsWith(home.path()), qPrintable(paths.preferencesFile));
    // The folders the program will write into are there from the start.
    QVERIFY(QFileInfo(QFileInfo(paths.preferencesFile).path()).isDir());
    QVERIFY(QFileInfo(paths.userProfileFolder).isDir());
}

void TestAppPaths::mergedCatalogue()
{
    QTemporaryDir shipped;
    QTemporaryDir user;
    QVERIFY(shipped.isValid() && user.isValid());
    for (const char* name : {"MP4.apf", "avi.apf", "WebM.apf"})
        touch(shipped.filePath(QString::fromLatin1(name)));
    for (const char* name : {"Zed.apf", "AVI Small.apf", "MP4.apf", "notes.txt"})
        touch(user.filePath(QString::fromLatin1(name)));
    const QString shippedFolder = shipped.path() + u'/';
    const QString userFolder = user.path() + u'/';

    // The shipped ones keep their places; the user's follow, a name the
    // shipped folder has already shown once.
    QCOMPARE(ListProfileNames(shippedFolder, userFolder), QStringList({"avi", "MP4", "WebM", "AVI Small", "Zed"}));
    // A portable program has one folder, listed once.
    QCOMPARE(ListProfileNames(shippedFolder, shippedFolder), QStringList({"avi", "MP4", "WebM"}));
    // A folder given without its trailing slash is still the same folder.
    QCOMPARE(ListProfileNames(shippedFolder, shipped.path()), QStringList({"avi", "MP4", "WebM"}));
    // Without a user folder yet, or without shipped profiles.
    QCOMPARE(ListProfileNames(shippedFolder, userFolder + "missing/"), QStringList({"avi", "MP4", "WebM"}));
    // Without shipped profiles, the user's own MP4 is listed.
    QCOMPARE(ListProfileNames(userFolder + "missing/", userFolder), QStringList({"AVI Small", "MP4", "Zed"}));
}

void TestAppPaths::profileLookupOverBothFolders()
{
    QTemporaryDir shipped;
    QTemporaryDir user;
    QVERIFY(shipped.isValid() && user.isValid());
    const QString shippedFolder = shipped.path() + u'/';
    const QString userFolder = user.path() + u'/';
    touch(shippedFolder + "Shipped.apf");
    touch(shippedFolder + "Both.apf");
    touch(userFolder + "Both.apf");
    touch(userFolder + "Mine.APF");

    QCOMPARE(ProfilePathIn(shippedFolder, userFolder, "Shipped"), shippedFolder + "Shipped.apf");
    // A name in both folders resolves to the user's copy.
    QCOMPARE(ProfilePathIn(shippedFolder, userFolder, "Both"), userFolder + "Both.apf");
    // The extension is matched regardless of case, and the file's own spelling is returned.
    QCOMPARE(ProfilePathIn(shippedFolder, userFolder, "Mine"), userFolder + "Mine.APF");
    // An unknown name falls back to a path in the shipped folder with ".apf" added.
    QCOMPARE(ProfilePathIn(shippedFolder, userFolder, "Nowhere"), shippedFolder + "Nowhere.apf");
    QCOMPARE(ProfilePathIn(shippedFolder, shippedFolder, "Shipped"), shippedFolder + "Shipped.apf");
}

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
