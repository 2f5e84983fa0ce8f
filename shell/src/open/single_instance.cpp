/*
 * Lets a later start pass its documents to the program already running for the same data folder.
 * Both ends use the path from instanceSocketPath. The sender, handOffDocuments, connects, writes
 * one line of JSON and waits for a fixed answer; InstanceServer accepts the connection, parses the
 * line, answers, and then calls its receiver. Relative paths must go through absolutePaths before
 * sending, because the receiving end checks only that each text is not empty.
 */
#include "open/single_instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include "base/json.h"
#include "files/path_grants.h"

namespace quorix::open {

namespace {

constexpr qint64 kMaxMessageBytes = 4 * 1024 * 1024;
constexpr char kAnswer[] = "taken\n";
// Socket paths longer than this do not fit the system's address record.
constexpr int kMaxSocketPath = 100;

// A folder only this user can enter, made when missing; empty when the one
// found belongs to someone else or others may enter it.
QString privateFolder(const QString& path) {
  QByteArray native = QFile::encodeName(path);
  ::mkdir(native.constData(), 0700);
  struct stat info;
  // The mkdir result is not needed, since this check decides for new and existing folders alike.
  // lstat does not follow links, so a link at this name is refused even when it leads to a folder.
  // Mode 0700 passes; 0750 leaves 050 under the mask and is refused.
  if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
    return {};
  return path;
}

}  // namespace

QString instanceSocketPath(const QString& dataFolder) {
  // cleanPath makes "/a/b/" and "/a/b" give the same name. The name has 7 + 16 + 7 = 30
  // characters, so with the slash a folder of up to 69 characters stays within the limit of 100.
  const QString name =
      QStringLiteral("quorix-") +
      QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(QDir::cleanPath(dataFolder)),
                                                   QCryptographicHash::Sha256)
                              .toHex()
                              .left(16)) +
      QStringLiteral(".socket");
  QStringList candidates;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && !privateFolder(runtime).isEmpty()) candidates << runtime;
  candidates << dataFolder;
  for (const QString& folder : candidates) {
    QString path = folder + QLatin1Char('/') + name;
    if (path.size() <= kMaxSocketPath) return path;
  }
  QString fallback =
      privateFolder(QDir::tempPath() + QStringLiteral("/quorix-") + QString::number(::geteuid()));
  // An empty path is a valid result: handOffDocuments then answers NoneRunning, and listen fails
  // with a reason.
  return fallback.isEmpty() ? QString() : fallback + QLatin1Char('/') + name;
}

QByteArray handOffMessage(const HandedDocuments& documents) {
  auto listOf = [](const std::vector<std::string>& texts) {
    base::Json list = base::Json::array();
    for (const std::string& text : texts) list.push(text);
    return list;
  };
  base::Json message = base::Json::object();
  message.add("paths", listOf(documents.paths));
  message.add("problems", listOf(documents.problems));
  // The reader takes the first line as the whole message, so the JSON must stay on one line and
  // the line feed must end it.
  return QByteArray::fromStdString(base::stringifyJson(message)) + '\n';
}

std::optional<HandedDocuments> readHandOffMessage(const QByteArray& line) {
  std::optional<base::Json> message = base::parseJson(line.trimmed().toStdString());
  if (!message) return std::nullopt;
  // A list of texts that are not empty; the member may be missing only when `optional`.
  auto readList = [&](const char* name, bool optional, std::vector<std::string>& out) {
    const base::Json* list = message->find(name);
    if (!list) return optional;
    if (!list->isArray()) return false;
    for (const base::Json& item : list->asArray()) {
      // One bad item rejects the whole message, so a list is never accepted in part.
      if (!item.isString() || item.asString().empty()) return false;
      out.push_back(item.asString());
    }
    return true;
  };
  HandedDocuments documents;
  if (!readList("paths", false, documents.paths) || !readList("problems", true, documents.problems))
    return std::nullopt;
  return documents;
}

std::vector<std::string> absolutePaths(const std::vector<std::string>& paths) {
  std::vector<std::string> absolute;
  for (const std::string& path : paths) {
    if (!path.empty() && path.front() == '/') {
      absolute.push_back(path);
    } else {
      QString folder = QDir::currentPath();
      // In the root folder, "a.mol" becomes "/a.mol", not "//a.mol".
      absolute.push_back(folder.toStdString() + (folder.endsWith('/') ? "" : "/") + path);
    }
  }
  return absolute;
}

HandOff handOffDocuments(const QString& socketPath, const HandedDocuments& documents,
                         int timeoutMs) {
  if (socketPath.isEmpty()) return HandOff::NoneRunning;
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  // Any failed connection counts as nobody running, whether the socket is missing, left over or
  // too slow.
  if (!socket.waitForConnected(timeoutMs)) return HandOff::NoneRunning;
  socket.write(handOffMessage(documents));
  if (!socket.waitForBytesWritten(timeoutMs)) return HandOff::NoAnswer;
  QByteArray answer;
  // The answer may come in pieces, so reading goes on until a line feed, or until more than 64
  // bytes have come. The timeout applies to each wait, not to the whole exchange.
  while (!answer.contains('\n')) {
    if (!socket.waitForReadyRead(timeoutMs)) return HandOff::NoAnswer;
    answer += socket.readAll();
    if (answer.size() > 64) break;
  }
  return answer == kAnswer ? HandOff::Taken : HandOff::NoAnswer;
}

InstanceServer::InstanceServer(Receiver receiver, QObject* parent)
    : QObject(parent), receiver_(std::move(receiver)) {}

InstanceServer::~InstanceServer() = default;

InstanceServer::Listen InstanceServer::listen(const QString& socketPath, std::string* problem) {
  auto failed = [&](const QString& why) {
    if (problem) *problem = why.toStdString();
    server_.reset();
    return Listen::Failed;
  };
  if (socketPath.isEmpty()) return failed(QStringLiteral("no private folder for the socket"));
  // Listening replaces whatever sits at the name (the socket is made apart
  // and moved there), so a program that answers there is asked first. A
  // file that nobody answers on was left by a program that ended abruptly.
  QLocalSocket probe;
  probe.connectToServer(socketPath);
  if (probe.waitForConnected(1000)) return Listen::AnotherAnswers;
  // The data folder may not exist yet on a first start, and the socket needs a folder to sit in.
  QDir().mkpath(QFileInfo(socketPath).path());
  QLocalServer::removeServer(socketPath);
  server_ = std::make_unique<QLocalServer>();
  // Has to be set before listen, which creates the socket with these access rights.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_.get(), &QLocalServer::newConnection, this, &InstanceServer::accept);
  if (server_->listen(socketPath)) return Listen::Listening;
  return failed(server_->errorString());
}

void InstanceServer::accept() {
  // One signal may stand for several waiting connections, so the loop runs until none is left.
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Bytes that arrived before readyRead was connected may bring no further signal, so they are
    // read here.
    if (socket->bytesAvailable() > 0) read(socket);
  }
}

void InstanceServer::read(QLocalSocket* socket) {
  // Without a full line the bytes stay in the socket's buffer and the next readyRead tries again;
  // a sender that goes past the limit without a line feed is cut off.
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() > kMaxMessageBytes) socket->abort();
    return;
  }
  std::optional<HandedDocuments> documents = readHandOffMessage(socket->readLine(kMaxMessageBytes));
  if (!documents) {
    // Closing without an answer makes the sender report NoAnswer.
    socket->abort();
    return;
  }
  // The answer goes out before the receiver runs, so the sender does not wait while the documents
  // are dealt with. disconnectFromServer lets pending bytes go out before it closes.
  socket->write(kAnswer);
  socket->flush();
  socket->disconnectFromServer();
  receiver_(std::move(*documents));
}

}  // namespace quorix::open
