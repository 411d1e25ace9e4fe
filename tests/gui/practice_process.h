#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <string>

// A copy of the practice target under a name no other process on this machine has, so that
// hooking by name can only find ours, whatever else runs beside the tests.
class PracticeCopy {
  public:
    PracticeCopy() {
        static int serial = 0;
        name_ =
            QStringLiteral("practice-%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        path_ = dir_.filePath(name_);
        ok_ = QFile::copy(QStringLiteral(TRAWLER_PRACTICE_PATH), path_) &&
              QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadGroup | QFile::ExeGroup);
    }
    bool ok() const { return ok_; }
    std::string name() const { return name_.toStdString(); }
    std::string path() const { return path_.toStdString(); }
    QString folder() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
    QString name_;
    QString path_;
    bool ok_ = false;
};

// The practice target running paused, so nothing depends on its clock; stopped by its own id.
class PracticeProcess {
  public:
    explicit PracticeProcess(const PracticeCopy& copy, QStringList arguments = {}) {
        arguments.prepend(QStringLiteral("--paused"));
        process_.start(QString::fromStdString(copy.path()), arguments);
        if (!process_.waitForStarted(5000)) {
            return;
        }
        // It answers once its RAM is mapped.
        ready_ = !send("status").isEmpty();
    }
    PracticeProcess(const PracticeProcess&) = delete;
    PracticeProcess& operator=(const PracticeProcess&) = delete;
    ~PracticeProcess() {
        process_.terminate();
        process_.waitForFinished(5000);
    }

    bool ready() const { return ready_; }

    // Sends one command; the lines of its answer ending in "ok", empty when it failed.
    QStringList send(const QString& command) {
        process_.write((command + QLatin1Char('\n')).toLatin1());
        QByteArray answer;
        while (!answer.endsWith("ok\n") && !answer.contains("error") &&
               process_.waitForReadyRead(5000)) {
            answer += process_.readAllStandardOutput();
        }
        if (!answer.endsWith("ok\n")) {
            return {};
        }
        QStringList lines = QString::fromLatin1(answer).split(QLatin1Char('\n'));
        lines.removeLast();  // after the last line break
        return lines;
    }
    // A value of the "status" answer.
    quint64 value(const QString& key) {
        for (const QString& line : send(QStringLiteral("status"))) {
            if (line.startsWith(key + QLatin1Char('='))) {
                return line.mid(key.size() + 1).toULongLong(nullptr, 0);
            }
        }
        return ~quint64{0};
    }
    std::uint32_t pid() const { return static_cast<std::uint32_t>(process_.processId()); }

  private:
    QProcess process_;
    bool ready_ = false;
};
