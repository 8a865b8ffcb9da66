/*
 * Checks the small store that keeps one value per name, each in a file of its own. saveTable
 * writes a value or, given an invalid QVariant, removes it; loadTable returns it, or an invalid
 * QVariant when nothing usable is there. fileNameFor maps a name to its file and is what keeps odd
 * names inside the folder and apart from each other. The fixture points the store at a temporary
 * folder and resets it afterwards, since the folder setting is shared by the whole program.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "src/com/saveTable.h"

namespace {
class SaveTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    // The folder is not created here, so the first save has to make it. Its parent "data" lies
    // inside the temporary folder too, which lets a test see files that a name such as
    // "../escape.json" would put there.
    dir_ = QDir(root_.path()).filePath(QStringLiteral("data/store"));
    saveTable::setFolder(dir_);
  }
  void TearDown() override { saveTable::setFolder(QString()); }
  // Hidden and system entries are listed as well, so a leftover dot file would also be counted.
  QStringList entries() const {
    return QDir(dir_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }
  // Bypasses saveTable to plant exact bytes, so it must create the folder itself, but it uses
  // fileNameFor so that loadTable looks in the same place.
  void writeRaw(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(dir_);
    QFile f(QDir(dir_).filePath(saveTable::fileNameFor(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QTemporaryDir root_;
  QString dir_;
};
}  // namespace

TEST_F(SaveTable, ValuesReadBackAsStored) {
  const std::pair<const char*, QVariant> cases[] = {
      {"text.json", QStringLiteral("ann@example.com")},
      {"empty.json", QString()},  // null text: removes
      {"blank.json", QStringLiteral("")},
      {"digits.json", QStringLiteral("5607")},
      {"soundOff.json", QStringLiteral(".4")},
      {"zero.json", 0},
      {"wallpaper.json", 7},
      {"neg.json", -3.25},
      {"rateApp.json", qint64(1767225600)},
      {"true.json", true},
      {"false.json", false},
      {"emotes.json", QStringList{QStringLiteral("3"), QStringLiteral("11"), QStringLiteral("1")}},
      {"numbers.json", QVariantList{3, 1, 2}},
      {"none.json", QVariantList{}},
  };
  // Everything is saved before anything is read, so a value that overwrote another one's file
  // would show up.
  for (const auto& [name, value] : cases) saveTable::saveTable(value, QString::fromLatin1(name));
  for (const auto& [name, value] : cases) {
    const QVariant back = saveTable::loadTable(QString::fromLatin1(name));
    SCOPED_TRACE(name);
    if (value.isNull()) {
      EXPECT_FALSE(back.isValid());
      continue;
    }
    switch (value.typeId()) {
      case QMetaType::QString:
        // The type matters as much as the content: "5607" must come back as text, not as a number.
        EXPECT_EQ(back.typeId(), QMetaType::QString);
        EXPECT_EQ(back.toString(), value.toString());
        break;
      case QMetaType::Bool:
        EXPECT_EQ(back.typeId(), QMetaType::Bool);
        EXPECT_EQ(back.toBool(), value.toBool());
        break;
      case QMetaType::QStringList:
      case QMetaType::QVariantList: {
        const QVariantList want = value.toList();
        // A QStringList also comes back as a QVariantList, as the stored form knows only one kind
        // of list.
        ASSERT_EQ(back.typeId(), QMetaType::QVariantList);
        const QVariantList got = back.toList();
        ASSERT_EQ(got.size(), want.size());
        for (int i = 0; i < want.size(); ++i) {
          // Only text or not text is compared, because a number may return as another numeric
          // type; its printed form, such as "3", stays the same.
          EXPECT_EQ(got[i].typeId() == QMetaType::QString, want[i].typeId() == QMetaType::QString) << i;
          EXPECT_EQ(got[i].toString(), want[i].toString()) << i;
        }
        break;
      }
      default:
        // The exact numeric type may change on the way, an int becoming a double for example, so
        // the value is compared as a double.
        EXPECT_NE(back.typeId(), QMetaType::QString);
        EXPECT_NE(back.typeId(), QMetaType::Bool);
        EXPECT_TRUE(back.canConvert<double>());
        EXPECT_EQ(back.toDouble(), value.toDouble());
    }
  }
}

TEST_F(SaveTable, NothingRemovesAndOverwriteReplaces) {
  saveTable::saveTable(QVariant(), QStringLiteral("never.json"));  // harmless
  EXPECT_FALSE(saveTable::loadTable(QStringLiteral("never.json")).isValid());
  saveTable::saveTable(3, QStringLiteral("deck.json"));
  // Replacing may also change the type, here from a number to text.
  saveTable::saveTable(QStringLiteral("five"), QStringLiteral("deck.json"));
  EXPECT_EQ(saveTable::loadTable(QStringLiteral("deck.json")).toString(), QStringLiteral("five"));
  saveTable::saveTable(QVariant(), QStringLiteral("deck.json"));
  EXPECT_FALSE(saveTable::loadTable(QStringLiteral("deck.json")).isValid());
  // Removal deletes the file instead of leaving an empty one behind.
  EXPECT_TRUE(entries().isEmpty());
}

TEST_F(SaveTable, OutsideNamesStayInsideTheFolderAndApart) {
  // Both names exceed the usual 255 byte limit and differ only after 300 equal characters, so
  // cutting them off would give them the same file.
  const QString longA = QString(300, QLatin1Char('a')) + QStringLiteral("1.json");
  const QString longB = QString(300, QLatin1Char('a')) + QStringLiteral("2.json");
  const QStringList names{
      QStringLiteral("../escape.json"), QStringLiteral("../../escape.json"), QStringLiteral("/tmp/abs.json"),
      QStringLiteral("a/b.json"),       QStringLiteral("a\\b.json"),         QStringLiteral(".."),
      QStringLiteral("."),              QStringLiteral(""),                  QStringLiteral("deck.json"),
      QStringLiteral("Deck.json"),      QStringLiteral("DECK.json"),         QStringLiteral("deck.json."),
      QStringLiteral("deck%2Ejson"),    QStringLiteral("deck.json "),        QStringLiteral("C:x.json"),
      QStringLiteral("2024-01-15T12:00:00Z.json"), QStringLiteral("nul.json"), QStringLiteral("é.json"),
      QStringLiteral("a\nb"),           QString::fromUtf8("a\0b", 3),           longA,
      longB,
  };
  const QString outside = QDir(root_.path()).filePath(QStringLiteral("data"));
  for (int i = 0; i < names.size(); ++i) {
    const QString file = saveTable::fileNameFor(names[i]);
    EXPECT_FALSE(file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\'))) << i;
    EXPECT_NE(file, QStringLiteral("."));
    EXPECT_NE(file, QStringLiteral(".."));
    // The limit counts bytes, not characters: "é" alone takes two in UTF-8.
    EXPECT_LE(file.toUtf8().size(), 255) << i;
    // The value is the position in the list, so when two names share a file the earlier one reads
    // back the later number.
    EXPECT_TRUE(saveTable::saveTable(i, names[i])) << i;
  }
  // Every name has its own file, directly in the folder, and nothing was written elsewhere.
  EXPECT_EQ(entries().size(), names.size());
  EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"store"});
  EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/abs.json")));
  QSet<QString> folded;
  // Lower case imitates a file system that ignores case: the files for "deck.json" and "DECK.json"
  // must differ in more than their letters' case.
  for (const QString& n : names) folded.insert(saveTable::fileNameFor(n).toLower());
  EXPECT_EQ(folded.size(), names.size()) << "names collide on a case-insensitive file system";
  for (int i = 0; i < names.size(); ++i) EXPECT_EQ(saveTable::loadTable(names[i]).toInt(), i) << i;
}

TEST_F(SaveTable, CorruptOrUnreadableValuesReadAsAbsent) {
  // A usable file is a JSON list with exactly one element that is not null. So "[]" holds no value
  // at all, which is different from a stored empty list, and "\"text\"" fails because the list
  // around it is absent.
  const std::pair<const char*, QByteArray> cases[] = {
      {"garbage.json", "\x01\xff not json"},
      {"empty.json", ""},
      {"nolist.json", "\"text\""},
      {"object.json", "{\"a\":1}"},
      {"emptyList.json", "[]"},
      {"two.json", "[1,2]"},
      {"null.json", "[null]"},
      {"cut.json", "[\"ann@exa"},
  };
  for (const auto& [name, bytes] : cases) {
    writeRaw(QString::fromLatin1(name), bytes);
    EXPECT_FALSE(saveTable::loadTable(QString::fromLatin1(name)).isValid()) << name;
  }
  // A name whose place is taken by a folder cannot be read either.
  QDir().mkpath(QDir(dir_).filePath(saveTable::fileNameFor(QStringLiteral("dir.json"))));
  EXPECT_FALSE(saveTable::loadTable(QStringLiteral("dir.json")).isValid());
  // A folder cannot be replaced by a file, and the failure must be reported, not hidden.
  EXPECT_FALSE(saveTable::saveTable(1, QStringLiteral("dir.json")));
}

TEST_F(SaveTable, ValuesWithoutAStoredFormLeaveTheOldValue) {
  saveTable::saveTable(4, QStringLiteral("deck.json"));
  EXPECT_FALSE(saveTable::saveTable(QVariant::fromValue(QSize(1, 2)), QStringLiteral("deck.json")));
  // JSON has no way to write infinity, so the value is refused before the file with the 4 is
  // touched.
  EXPECT_FALSE(saveTable::saveTable(std::numeric_limits<double>::infinity(), QStringLiteral("deck.json")));
  EXPECT_EQ(saveTable::loadTable(QStringLiteral("deck.json")).toInt(), 4);
}

TEST_F(SaveTable, ThePasswordIsNeverAPlainValue) {
  // This name is reserved for the credential calls, so the refusal depends on the name and not on
  // the value.
  EXPECT_FALSE(saveTable::saveTable(QStringLiteral("hunter22"), QStringLiteral("pwd.json")));
  EXPECT_FALSE(saveTable::loadTable(QStringLiteral("pwd.json")).isValid());
  EXPECT_TRUE(entries().isEmpty());
}

TEST(SaveTableFolder, DefaultsToTheAppDataLocation) {
  // An earlier test may have set another folder, so the default is asked for explicitly.
  saveTable::setFolder(QString());
  EXPECT_EQ(saveTable::folder(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}
