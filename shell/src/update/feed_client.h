#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "update/update_error.h"

// HTTPS requests of the updater, made on the calling thread (a worker of the
// task pool, never the window's thread) with the system's trust store and
// proxy settings.
namespace quorix::update {

struct FetchLimits {
  int totalMs = 20000;    // the whole request, from connecting to the last byte
  int connectMs = 10000;  // until the secure connection stands
  int readMs = 30000;     // the longest wait for the next piece
  std::uint64_t maxBytes = 0;  // 0: no bound of its own (the piece callback decides)
};

/// Told of every piece received: the count so far and the announced total,
/// if any ("Content-Length" as a plain decimal number). Answers false to stop.
using PieceCallback = std::function<bool(std::uint64_t received, std::optional<std::uint64_t> total)>;

struct FetchResult {
  QByteArray body;
  std::optional<UpdateError> error;
  bool stopped = false;  // the piece callback ended the transfer
};

/// Certificates trusted besides the system's (only the tests' own authority).
using ExtraTrust = QList<QSslCertificate>;

/// GETs an HTTPS address; other schemes are refused without a request.
/// Time-outs and connections that fail or break give "offline"; an answer
/// with a failed status or one that is cut short gives "feed".
FetchResult fetchHttps(const QUrl& url, const FetchLimits& limits, const ExtraTrust& trust,
                       const QByteArray& accept, const PieceCallback& onPiece = nullptr,
                       const std::string& statusPrefix = "Download request failed with status: ");

}  // namespace quorix::update
