/*
 * Exercises the profile catalogue helpers with table-driven Qt tests. SplitList cuts comma-ended
 * items out of text. ListProfiles lists the profile files in a folder. ProfileNameOf and
 * ProfilePathOf turn a file name into a profile name and back into a full path. Each data function
 * feeds rows to the slot of the same name, which fetches the columns and compares the helper's
 * result.
 */
#include "core/profiles/ProfileCatalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void splitList_data();
    void splitList();
    void listProfiles();
    void listProfilesWithoutFolder_data();
    void listProfilesWithoutFolder();
    void names_data();
    void names();
};

void TestCatalogue::splitList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");

    // Each item ends at a comma, so a trailing comma is needed and text after the last comma is
    // dropped: "A,B" gives only "A".
    QTest::addRow("three items") << "A,B,C," << QStringList({"A", "B", "C"});
    QTest::addRow("text after the last comma is no item") << "A,B" << QStringList({"A"});
    QTest::addRow("no comma") << "A" << QStringList();
    QTest::addRow("empty") << "" << QStringList();
    // Items are neither trimmed nor skipped when empty; ",A,,B," yields four items, two of them
    // empty.
    QTest::addRow("empty items") << ",A,,B," << QStringList({"", "A", "", "B"});
    QTest::addRow("blanks kept") << " A , B ," << QStringList({" A ", " B "});
    QTest::addRow("comma alone") << "," << QStringList({""});
    // A backslash does not escape the comma that follows it: "\\,-b 64k," splits into a lone
    // backslash and "-b 64k".
    QTest::addRow("backslash argument") << "\\,-b 64k," << QStringList({"\\", "-b 64k"});
}

void TestCatalogue::splitList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(SplitList(text), items);
}

void TestCatalogue::listProfiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Only the plain files ending in the extension, in any case, are expected back. The .bak file,
    // the .txt file and the file named just "apf" with no dot are not.
    for (const char* name : {"One.apf", "Two.APF", "Three.apf.bak", "Four.txt", ".Six.apf", "apf"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A folder and a symbolic link to it both carry the extension, yet neither may be listed.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Five.apf")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("Five.apf")), dir.filePath(QStringLiteral("Seven.apf"))));

    // Listed by name without regard to case, whatever order the file system keeps.
    for (const QString& extension : {QStringLiteral(".apf"), QStringLiteral(".Apf")})
        QCOMPARE(ListProfiles(dir.path() + u'/', extension), QStringList({".Six.apf", "One.apf", "Two.APF"}));
    // The folder is passed here without a trailing slash, and the .bak extension matches the whole
    // "Three.apf.bak" suffix.
    QCOMPARE(ListProfiles(dir.path(), QStringLiteral(".bak")), QStringList({"Three.apf.bak"}));
}

void TestCatalogue::listProfilesWithoutFolder_data()
{
    QTest::addColumn<QString>("folder");

    QTest::addRow("missing folder") << "/nonexistent/framewright/Profiles/";
    QTest::addRow("empty folder text") << "";
}

void TestCatalogue::listProfilesWithoutFolder()
{
    QFETCH(QString, folder);
    // A folder that cannot be read, or an empty folder string, yields an empty list rather than an
    // error.
    QVERIFY(ListProfiles(folder, QStringLiteral(".apf")).isEmpty());
}

void TestCatalogue::names_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");

    // Each row gives a file name, the profile name expected from it and the path rebuilt from that
    // name under "/p/Profiles/".
    QTest::addRow("plain") << "One.apf"
                           << "One"
                           << "/p/Profiles/One.apf";
    QTest::addRow("capital extension is rebuilt lower") << "Two.APF"
                                                        << "Two"
                                                        << "/p/Profiles/Two.apf";
    // Only the last suffix is removed, so "My.Best.apf" keeps its inner dot as "My.Best".
    QTest::addRow("dots in the name") << "My.Best.apf"
                                      << "My.Best"
                                      << "/p/Profiles/My.Best.apf";
    QTest::addRow("hidden file") << ".Six.apf"
                                 << ".Six"
                                 << "/p/Profiles/.Six.apf";
}

void TestCatalogue::names()
{
    QFETCH(QString, fileName);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(ProfileNameOf(fileName), name);
    // The path is rebuilt from the name rather than the file name, so the extension always comes
    // back lower case: "Two.APF" becomes ".../Two.apf".
    QCOMPARE(ProfilePathOf(QStringLiteral("/p/Profiles/"), ProfileNameOf(fileName)), path);
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
