#pragma once

// What the updater's tests make for themselves at run time: a certificate
// authority and a loopback HTTPS server that trusts nothing else, a minisign
// key pair, and update archives (good ones and hostile ones). Nothing of this
// is kept in the repository.
#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <string>
#include <vector>

namespace quorix::update::testing {

/// Runs a tool and answers whether it succeeded; its output goes to `output`.
inline bool runTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
                    const QString& folder = {}) {
  QProcess process;
  if (!folder.isEmpty()) process.setWorkingDirectory(folder);
  process.start(program, arguments);
  if (!process.waitForFinished(60000)) return false;
  if (output) *output = process.readAllStandardOutput() + process.readAllStandardError();
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

/// A certificate authority and a server certificate for 127.0.0.1, made with openssl.
struct TestPki {
  QTemporaryDir dir;
  QSslCertificate authority, server;
  QSslKey serverKey;
  QByteArray authorityPem;

  bool make() {
    const QString d = dir.path();
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    if (!runTool("openssl", QStringList{"req", "-x509"} + ec +
                                 QStringList{"-keyout", d + "/ca.key", "-out", d + "/ca.pem", "-days", "2",
                                             "-subj", "/CN=Quorix Test Authority", "-addext",
                                             "basicConstraints=critical,CA:TRUE", "-addext",
                                             "keyUsage=critical,keyCertSign,cRLSign"}))
      return false;
    if (!runTool("openssl", QStringList{"req"} + ec +
                                 QStringList{"-keyout", d + "/server.key", "-out", d + "/server.csr",
                                             "-subj", "/CN=127.0.0.1"}))
      return false;
    QFile extensions(d + "/ext.cnf");
    extensions.open(QIODevice::WriteOnly);
    extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                     "extendedKeyUsage=serverAuth\n");
    extensions.close();
    if (!runTool("openssl", {"x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey",
                             d + "/ca.key", "-CAcreateserial", "-out", d + "/server.pem", "-days", "2",
                             "-extfile", d + "/ext.cnf"}))
      return false;
    auto read = [&](const QString& name) {
      QFile file(d + "/" + name);
      file.open(QIODevice::ReadOnly);
      return file.readAll();
    };
    authorityPem = read("ca.pem");
    authority = QSslCertificate(authorityPem, QSsl::Pem);
    server = QSslCertificate(read("server.pem"), QSsl::Pem);
    serverKey = QSslKey(read("server.key"), QSsl::Ec, QSsl::Pem);
    return !authority.isNull() && !server.isNull() && !serverKey.isNull();
  }
};

/// What one path of the test server answers.
struct Route {
  int status = 200;
  QByteArray body;
  bool hang = false;        // never answers
  bool withLength = true;   // sends "Content-Length"
  QByteArray type = "application/octet-stream";
};

/// A loopback HTTPS server on the test's own thread: the updater's requests
/// run a local event loop on that thread, which serves it too.
class TestServer {
 public:
  explicit TestServer(const TestPki& pki) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(pki.server);
    tls.setPrivateKey(pki.serverKey);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(tls);
    QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, [this] { accept(); });
    server_.listen(QHostAddress::LocalHost, 0);
  }

  QString url(const QString& path) const {
    return QStringLiteral("https://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
  }
  void set(const QString& path, Route route) { routes_[path] = std::move(route); }
  int hits(const QString& path) const { return hits_.value(path); }

 private:
  void accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      auto* buffer = new QByteArray;
      QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> words = buffer->left(buffer->indexOf("\r\n")).split(' ');
        buffer->clear();
        const QString path = words.size() > 1 ? QString::fromLatin1(words[1]) : QString();
        ++hits_[path];
        const Route route = routes_.value(path, Route{404, "not here"});
        if (route.hang) return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\nContent-Type: " +
                          route.type + "\r\nConnection: close\r\n";
        if (route.withLength) head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
        socket->write(head + "\r\n" + route.body);
        socket->disconnectFromHost();
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  }

  QSslServer server_;
  QMap<QString, Route> routes_;
  QMap<QString, int> hits_;
};

/// A minisign key pair made for this run.
struct TestSigner {
  QTemporaryDir dir;
  bool make() {
    return runTool("minisign", {"-G", "-W", "-p", dir.path() + "/test.pub", "-s", dir.path() + "/test.key"});
  }
  /// The public key as the configuration holds it: base64 of the key file.
  std::string publicKey() const {
    QFile file(dir.path() + "/test.pub");
    file.open(QIODevice::ReadOnly);
    return file.readAll().toBase64().toStdString();
  }
  /// The signature of `bytes` as the feed gives it: base64 of the signature file.
  std::string sign(const QByteArray& bytes, const QString& trustedComment, bool legacy = false) const {
    const QString data = dir.path() + "/data";
    QFile file(data);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    QStringList arguments = {"-S", "-s", dir.path() + "/test.key", "-m", data, "-x", data + ".minisig",
                             "-t", trustedComment};
    if (legacy) arguments << "-l";
    if (!runTool("minisign", arguments)) return {};
    QFile signature(data + ".minisig");
    signature.open(QIODevice::ReadOnly);
    return signature.readAll().toBase64().toStdString();
  }
};

/// One entry of a test archive.
struct Entry {
  std::string path;
  enum Kind { File, Folder, Link, HardLink } kind = File;
  std::string data;  // a file's bytes, or a link's target
};

/// A tar archive with gzip of these entries.
inline QByteArray makeArchive(const std::vector<Entry>& entries) {
  archive* writer = archive_write_new();
  archive_write_add_filter_gzip(writer);
  archive_write_set_format_pax_restricted(writer);
  std::vector<char> buffer(64 * 1024 * 1024);
  size_t used = 0;
  archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
  for (const Entry& item : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, item.path.c_str());
    switch (item.kind) {
      case Entry::File:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0755);
        archive_entry_set_size(entry, static_cast<la_int64_t>(item.data.size()));
        break;
      case Entry::Folder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        archive_entry_set_perm(entry, 0755);
        break;
      case Entry::Link:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_perm(entry, 0777);
        archive_entry_set_symlink(entry, item.data.c_str());
        break;
      case Entry::HardLink:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_hardlink(entry, item.data.c_str());
        break;
    }
    archive_write_header(writer, entry);
    if (item.kind == Entry::File) archive_write_data(writer, item.data.data(), item.data.size());
    archive_entry_free(entry);
  }
  archive_write_close(writer);
  archive_write_free(writer);
  return QByteArray(buffer.data(), static_cast<qsizetype>(used));
}

/// The first bytes of a 64-bit little-endian ELF program for this machine.
inline std::string elfHeader() {
  std::string bytes(64, '\0');
  bytes.replace(0, 4, "\x7f" "ELF");
  bytes[4] = 2;
  bytes[5] = 1;
  bytes[6] = 1;
#if defined(__aarch64__)
  bytes[18] = static_cast<char>(183);
#else
  bytes[18] = 62;
#endif
  return bytes;
}

/// The metadata file of an installed copy.
inline std::string bundleInfo(const std::string& identifier, const std::string& version,
                              const std::string& executable, const std::string& key = {}) {
  std::string text = "{\"identifier\":\"" + identifier + "\",\"version\":\"" + version +
                     "\",\"executable\":\"" + executable + "\"";
  if (!key.empty()) text += ",\"updatePublicKey\":\"" + key + "\"";
  return text + "}";
}

/// An update archive holding the application folder "Quorix".
inline QByteArray appArchive(const std::string& version, const std::string& identifier = "com.quorix.desktop",
                             const std::string& executable = "quorix", const std::string& program = elfHeader()) {
  return makeArchive({{"Quorix", Entry::Folder, ""},
                      {"Quorix/bundle-info.json", Entry::File, bundleInfo(identifier, version, executable)},
                      {"Quorix/quorix", Entry::File, program}});
}

}  // namespace quorix::update::testing
