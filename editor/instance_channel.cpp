/*
 * Lets a later start of the program pass its command to one that already runs, over a local socket
 * named after the profile. The sender frames the command, sends it and waits for a one-byte
 * answer. The listener gathers bytes for each connection until a message is whole, decodes it,
 * answers, and only then queues the handler on the event loop. Both sides get the socket name from
 * the same function, so they meet only when they use the same profile file.
 */
#include "editor/instance_channel.h"

#include "host/profile.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace {

constexpr quint32 kMagic = 0x5A43484E;  // "ZCHN"
constexpr char kTaken = 'T';
constexpr int kMaxMessage = 64 * 1024;

// The length prefix counts the body without itself. A list holding just "ab" gives 4 bytes of
// magic, 4 of list count, 4 of string length and 4 of UTF-16 text, so a body of 16 goes out as 20
// bytes.
QByteArray Frame(const QStringList& fields) {
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out << kMagic << fields;
    QByteArray framed;
    QDataStream head(&framed, QIODevice::WriteOnly);
    head << quint32(body.size());
    return framed + body;
}

// The fields of one whole message, or false while it is incomplete or when
// it is not ours.
bool Unframe(const QByteArray& data, QStringList* fields, bool* complete) {
    *complete = false;
    if (data.size() < 4)
        return true;
    QDataStream head(data);
    quint32 size = 0;
    head >> size;
    // Checked before the rest has arrived, so an oversized claim ends the connection early and 4 +
    // size cannot overflow. 65536 still passes, 65537 does not.
    if (size > quint32(kMaxMessage))
        return false;
    if (data.size() < qsizetype(4 + size))
        return true;
    *complete = true;
    QDataStream in(data.mid(4, size));
    quint32 magic = 0;
    in >> magic >> *fields;
    return magic == kMagic && in.status() == QDataStream::Ok;
}

}  // namespace

CInstanceChannel::CInstanceChannel(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

// Defined here because the header only forward-declares QLocalServer, which unique_ptr must see
// whole to delete.
CInstanceChannel::~CInstanceChannel() = default;

QString CInstanceChannel::ChannelName() {
    // The profile's file names the user and the profile; tests have their own.
    const QString key = host::OpenProfile()->fileName();
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("zendrel-") + QString::fromLatin1(hash);
}

bool CInstanceChannel::Listen() {
    if (IsListening())
        return true;
    const QString name = ChannelName();
    // A program that answers owns the name; a socket nobody answers on was
    // left by one that is gone.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500))
        return false;
    // Must stay behind the probe, since removing the name earlier could cut off a program that
    // still listens.
    QLocalServer::removeServer(name);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        server_.reset();
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &CInstanceChannel::OnConnection);
    return true;
}

bool CInstanceChannel::IsListening() const { return server_ && server_->isListening(); }

void CInstanceChannel::OnConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that never finishes its message is dropped.
        QTimer::singleShot(10000, socket, [socket] { socket->disconnectFromServer(); });
        // One message can arrive in several reads, so the buffer is shared with the lambda and
        // lives as long as the connection to it.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            QStringList fields;
            bool complete = false;
            if (!Unframe(*buffer, &fields, &complete)) {
                socket->disconnectFromServer();
                return;
            }
            if (!complete)
                return;
            const ShellCommand command = DecodeShellCommand(fields);
            socket->write(&kTaken, 1);
            socket->flush();
            socket->disconnectFromServer();
            // Carried out from the event loop, after the answer went out.
            QPointer<CInstanceChannel> self(this);
            QTimer::singleShot(0, this, [self, command] {
                if (self && self->handler_)
                    self->handler_(command);
            });
        });
    }
}

// The timeout applies to each of the three waits, so the default of 5000 ms can add up to 15
// seconds.
bool CInstanceChannel::HandOver(const ShellCommand& command, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(ChannelName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(Frame(EncodeShellCommand(command)));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.read(1) == QByteArray(1, kTaken);
}
