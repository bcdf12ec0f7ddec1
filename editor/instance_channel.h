#pragma once
// One running program per user and profile: the first start listens on a
// local socket, and a later start that names a file hands its command over
// and ends. The running program answers once it has taken the command; it
// carries it out afterwards, so a slow open or a dialog does not keep the
// later start waiting.
#include "editor/shell_command.h"

#include <QObject>
#include <functional>
#include <memory>

class QLocalServer;

class CInstanceChannel : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const ShellCommand&)>;

    explicit CInstanceChannel(Handler handler, QObject* parent = nullptr);
    ~CInstanceChannel() override;

    // Starts listening; a socket left by a program that is gone is taken
    // over. False when another running program listens already.
    bool Listen();
    bool IsListening() const;

    // The name of the channel of this user and profile.
    static QString ChannelName();
    // Hands the command to the running program and waits for its answer;
    // false when no program took it.
    static bool HandOver(const ShellCommand& command, int timeoutMs = 5000);

private:
    void OnConnection();

    Handler handler_;
    std::unique_ptr<QLocalServer> server_;
};
