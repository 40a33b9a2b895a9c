#pragma once
// Golden tickets: the ESC/POS bytes written out readably (printable ASCII as it is, every
// other byte as \xNN, a line break after each line feed) in tests/features/bill/golden/.
// TABRUNE_UPDATE_GOLDEN=1 writes the files from the bytes instead of comparing.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace tabrune::testing {

inline QString readableBytes(const QByteArray& bytes)
{
    QString out;
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == '\n')
            out += QStringLiteral("\\n\n");
        else if (b >= 0x20 && b < 0x7f && b != '\\')
            out += QLatin1Char(static_cast<char>(b));
        else
            out += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return out;
}

inline QString goldenPath(const QString& name)
{
    // The compiler names this file relative to the build folder, the test program's parent.
    // A test program in a folder of its own sits deeper: the build folder is then further up.
    QString here = QString::fromUtf8(__FILE__);
    if (QFileInfo(here).isRelative()) {
        QDir build(QCoreApplication::applicationDirPath());
        build.cdUp();
        while (!QFileInfo::exists(build.filePath(here)) && build.cdUp()) {
        }
        here = build.filePath(here);
    }
    return QFileInfo(here).dir().filePath(QStringLiteral("golden/") + name + QStringLiteral(".txt"));
}

// `jobId` (random per run) is written as "{job}".
inline void expectGolden(const QString& name, QByteArray bytes, const QString& jobId = {})
{
    if (!jobId.isEmpty())
        bytes.replace(jobId.toLatin1(), QByteArray("{job}"));
    const QString path = goldenPath(name);
    const QString actual = readableBytes(bytes);
    if (qEnvironmentVariableIsSet("TABRUNE_UPDATE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        out.write(actual.toUtf8());
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "no golden file " << path.toStdString();
    EXPECT_EQ(QString::fromUtf8(in.readAll()).toStdString(), actual.toStdString()) << name.toStdString();
}

}  // namespace tabrune::testing
