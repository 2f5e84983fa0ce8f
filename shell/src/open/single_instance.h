#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "open/pending_open.h"

class QLocalServer;
class QLocalSocket;

// One running program per user data folder. A second start hands its
// documents to the running one over a local socket that only the user can
// reach, and ends; the running one takes them as documents from outside and
// comes to the front.
namespace quorix::open {

/// The socket's path for a data folder: in the user's private run-time folder
/// (XDG_RUNTIME_DIR) when there is one, else in the data folder itself, else
/// in a private folder under the system's temporary folder. Named after the
/// data folder, so that programs with different data folders never meet.
QString instanceSocketPath(const QString& dataFolder);

/// What a start finds out.
enum class HandOff {
  Taken,  // a running program took the documents: this start ends
  NoneRunning,
  NoAnswer,  // something listens but did not take them
};

/// Offers the documents (absolute paths, and notices) to a running program.
HandOff handOffDocuments(const QString& socketPath, const HandedDocuments& documents,
                         int timeoutMs = 5000);

/// The running program's end of the socket.
class InstanceServer : public QObject {
  Q_OBJECT

 public:
  /// Receives the documents of a later start (possibly none) on the main thread.
  using Receiver = std::function<void(HandedDocuments documents)>;

  explicit InstanceServer(Receiver receiver, QObject* parent = nullptr);
  ~InstanceServer() override;

  enum class Listen { Listening, AnotherAnswers, Failed };
  /// Starts listening; `problem` gets the reason when it cannot.
  Listen listen(const QString& socketPath, std::string* problem = nullptr);

 private:
  void accept();
  void read(QLocalSocket* socket);

  Receiver receiver_;
  std::unique_ptr<QLocalServer> server_;
};

/// The message a start sends: {"paths": [...], "problems": [...]} and a line feed.
QByteArray handOffMessage(const HandedDocuments& documents);

/// The documents of a received message, or nothing when it is not one. A
/// message without "problems" carries none.
std::optional<HandedDocuments> readHandOffMessage(const QByteArray& line);

/// Paths made absolute against the current folder of the start that names
/// them: the running program has a folder of its own.
std::vector<std::string> absolutePaths(const std::vector<std::string>& paths);

}  // namespace quorix::open
