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
    explicit PracticeProcess(const PracticeCopy& copy, const QStringList& arguments = {}) {
        process_.start(QString::fromStdString(copy.path()),
                       QStringList{QStringLiteral("--paused")} + arguments);
        if (!process_.waitForStarted(5000)) {
            return;
        }
        // It answers once its RAM is mapped.
        ready_ = send("status").contains("\nok\n");
    }
    PracticeProcess(const PracticeProcess&) = delete;
    PracticeProcess& operator=(const PracticeProcess&) = delete;
    ~PracticeProcess() { stop(); }

    bool ready() const { return ready_; }

    // Sends one command and returns its whole answer, up to and including the line "ok".
    QByteArray send(const QByteArray& command) {
        process_.write(command + "\n");
        QByteArray answer;
        while (!answer.endsWith("ok\n") && !answer.contains("error") &&
               process_.waitForReadyRead(5000)) {
            answer += process_.readAllStandardOutput();
        }
        return answer;
    }
    // A number the target reports in its status.
    quint64 value(const QByteArray& key) {
        for (const QByteArray& line : send("status").split('\n')) {
            if (line.startsWith(key + "=")) {
                return line.mid(key.size() + 1).toULongLong(nullptr, 0);
            }
        }
        return ~0ull;
    }
    void stop() {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    std::uint32_t pid() const { return static_cast<std::uint32_t>(process_.processId()); }

  private:
    QProcess process_;
    bool ready_ = false;
};
