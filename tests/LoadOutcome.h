#pragma once

// A load's outcome as the file tests check it: the error it gave, and a
// load that met another program's hold on the file.
#include "decoders/PictureFile.h"
#include "picture/Bitmap.h"
#include "tests/SamePixels.h"

#include <QString>
#include <QTest>

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// The error a load gives, or nothing.
inline QString LoadError(const std::string& file, vireska::Bitmap& picture)
{
    try {
        vireska::ReadPictureFile(file, picture);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

struct TimedLoad {
    QString error;
    std::chrono::steady_clock::duration took{};
};

inline TimedLoad LoadTimed(const std::string& file, vireska::Bitmap& picture)
{
    const auto start = std::chrono::steady_clock::now();
    QString error = LoadError(file, picture);
    return {error, std::chrono::steady_clock::now() - start};
}

// Within `maxMs`, and the picture `expected` where `error` is empty, else
// the message for `path` followed by `error`.
inline void VerifyHeldLoad(const TimedLoad& load, int maxMs, const QString& error,
                           const QString& path, const vireska::Bitmap& picture,
                           const vireska::Bitmap& expected)
{
    QVERIFY2(load.took < std::chrono::milliseconds(maxMs),
             qPrintable(QString::number(
                 std::chrono::duration_cast<std::chrono::milliseconds>(load.took).count())));
    if (error.isEmpty()) {
        QVERIFY2(load.error.isEmpty(), qPrintable(load.error));
        QVERIFY(SamePixels(picture, expected));
    } else {
        QCOMPARE(load.error, QStringLiteral("Cannot open file \"%1\"").arg(path) + error);
    }
}

// The message a load of `file` ends with ("read without an error" when it
// loads), read on a thread of its own, so that a reader that blocks fails
// the test instead of hanging it: none when it took longer than 10 s.
inline std::optional<std::string> LoadMessageUnlessBlocked(const std::string& file)
{
    auto result = std::make_shared<std::promise<std::string>>();
    std::future<std::string> message = result->get_future();
    std::thread([result, file] {
        try {
            vireska::Bitmap picture;
            vireska::ReadPictureFile(file, picture);
            result->set_value("read without an error");
        } catch (const std::exception& e) {
            result->set_value(e.what());
        }
    }).detach();
    if (message.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return std::nullopt;
    return message.get();
}
