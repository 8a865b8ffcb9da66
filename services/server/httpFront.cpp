/*
 * Turns the bytes of each client socket into requests and writes their replies back, one
 * connection record per socket. pump moves bytes from the socket to parse, a state machine over
 * the record's phase; a finished or refused request is queued, and drain takes the queue one entry
 * at a time through the router to write. A deferred reply sets `waiting`, which halts drain until
 * replied clears it and starts drain again. A timer closes connections whose deadline has passed.
 * write may end or drop a connection, so code that goes on after it must look at `dead` first.
 */
#include "httpFront.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <sys/socket.h>

#include "settings.h"

namespace corvane::services {

namespace {
// Deadlines are looked at this often, so one may be overrun by about this much: a 5000 ms header
// timeout ends between 5000 and roughly 5250 ms.
constexpr int kSweepMs = 250;
// The most one pass of pump takes from the socket. parse runs between passes, so the size limits
// are tested before more is buffered.
constexpr qint64 kReadChunk = 16 * 1024;
// Bytes that may gather without a CRLF, extensions included, before a chunk size line is refused.
constexpr int kMaxChunkLine = 1024;

// Built on first use. A status not listed here still gets a well-formed status line, with the
// phrase "Status" from write.
const QHash<int, QByteArray>& reasons() {
  static const QHash<int, QByteArray> r{
      {200, "OK"},          {400, "Bad Request"},        {401, "Unauthorized"},          {403, "Forbidden"},
      {404, "Not Found"},   {405, "Method Not Allowed"}, {409, "Conflict"},              {410, "Gone"},
      {413, "Payload Too Large"}, {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"},
      {500, "Internal Server Error"}, {503, "Service Unavailable"}};
  return r;
}

Reply malformed(const char* why) { return errorReply(400, err::InvalidRequest, "BadRequest", QString::fromLatin1(why)); }
Reply tooLarge() { return errorReply(413, err::BodyTooLarge, "BodyTooLarge", "the request body is too large"); }
Reply headersTooLarge() {
  return errorReply(431, err::InvalidRequest, "HeadersTooLarge", "the request line and headers are too large");
}

// The comma-separated tokens of a header, lower case.
QList<QByteArray> tokens(const QByteArray& value) {
  // Empty items are skipped: "close, ,Keep-Alive" gives "close" and "keep-alive".
  QList<QByteArray> out;
  for (const QByteArray& t : value.split(',')) {
    const QByteArray v = t.trimmed().toLower();
    if (!v.isEmpty()) out.append(v);
  }
  return out;
}
}  // namespace

void HttpFront::addOptions(QCommandLineParser& parser) {
  parser.addOption({"http-idle-seconds",
                    "How long a kept-alive HTTP connection may wait between requests before it is closed (default 30).",
                    "seconds"});
}

// The current limit goes in as the default, and `limits` is left untouched on failure. The longest
// time allowed, an hour, is 3,600,000 ms and fits an int.
bool HttpFront::readOptions(const QCommandLineParser& parser, Limits* limits, QString* error) {
  qint64 idle = limits->idleTimeoutMs;
  if (!secondsOption(parser, "http-idle-seconds", 1, 3600, &idle, error)) return false;
  limits->idleTimeoutMs = int(idle);
  return true;
}

// `settle` is called only when `reads` is null. The sweeper is set up here but starts with a
// successful listen.
HttpFront::HttpFront(Router router, store::ReadPool* reads, std::function<Reply(const DeferredRead&)> settle, QObject* parent)
    : QObject(parent), router_(std::move(router)), reads_(reads), settle_(std::move(settle)), server_(new QTcpServer(this)) {
  clock_.start();
  connect(server_, &QTcpServer::newConnection, this, &HttpFront::accept);
  sweeper_.setInterval(kSweepMs);
  connect(&sweeper_, &QTimer::timeout, this, &HttpFront::sweep);
}

// The handler's plain Reply is wrapped as a Routed, so drain never meets a deferred one and the
// null pool and empty `settle` go unused.
HttpFront::HttpFront(std::function<Reply(const Request&)> handler, QObject* parent)
    : HttpFront([handler = std::move(handler)](const Request& r) { return Routed(handler(r)); }, nullptr, {}, parent) {}

HttpFront::~HttpFront() {
  // Reads and work under way post their results to this front: none may land after it is gone.
  if (reads_) reads_->stop();
  if (workers_) workers_->stop();
  // A copy, because drop removes entries from connections_ while this loop runs.
  const QList<Conn> open = connections_.values();
  for (const Conn& c : open) drop(c);
}

// With port 0 the system picks a free port, so the number returned can differ from the one asked
// for.
quint16 HttpFront::listen(const QHostAddress& address, quint16 port) {
  if (!server_->listen(address, port)) return 0;
  sweeper_.start();
  return server_->serverPort();
}

// ---------------------------------------------------------------- reading

void HttpFront::accept() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    auto c = std::make_shared<Connection>();
    c->socket = socket;
    c->peer = socket->peerAddress().toString();
    c->deadline = now() + limits_.headerTimeoutMs;  // a new connection brings its request at once
    // What the client sends while its replies are held back waits in the kernel, not here.
    socket->setReadBufferSize(kReadChunk * 4);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connections_.insert(socket, c);
    // The handlers hold the record weakly: connections_ owns it, and a signal that comes after its
    // removal finds nothing to act on.
    const std::weak_ptr<Connection> w = c;
    connect(socket, &QTcpSocket::readyRead, this, [this, w] {
      if (auto c = w.lock()) pump(c);
    });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, w] {
      if (auto c = w.lock(); c && c->phase == Phase::Finishing) shutdownWrite(c);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, w] {
      if (auto c = w.lock()) drop(c);
    });
    // Bytes may have arrived before readyRead was connected, so the first read does not wait for
    // the signal.
    pump(c);
  }
}

// Parses what is buffered before reading more, and stops when parse needs bytes the socket does
// not have. The `pumping` guard matters because parse can reach drain, which calls pump again.
void HttpFront::pump(const Conn& c) {
  if (c->pumping) return;  // the outer call goes on once the inner work returns
  c->pumping = true;
  while (!c->dead) {
    if (c->phase == Phase::Finishing) {
      c->socket->readAll();  // what comes after the last reply is not read as requests
      break;
    }
    // A request being answered has already left the queue, so with a limit of 32 a connection can
    // have 33 unanswered: one waiting and 32 queued.
    if (c->closing || int(c->queued.size()) >= limits_.maxPipelined) break;  // resumed as replies go out
    if (parse(c)) continue;
    const QByteArray more = c->socket->read(kReadChunk);
    if (more.isEmpty()) break;
    // The first byte of a request replaces the idle deadline with the header one. Later bytes do
    // not move it, so a head sent in a trickle still runs out of time.
    if (c->phase == Phase::Head && !c->headStarted) {
      c->headStarted = true;
      c->deadline = now() + limits_.headerTimeoutMs;
    }
    c->in += more;
  }
  c->pumping = false;
}

// Takes one step of the current phase. True means something was consumed or decided and pump
// should call again; false means more bytes are needed.
bool HttpFront::parse(const Conn& c) {
  auto takeBody = [&] {
    if (c->in.isEmpty()) return false;
    const qsizetype n = qsizetype(qMin<qint64>(c->remaining, c->in.size()));
    c->current.body += c->in.left(n);
    c->in.remove(0, n);
    c->remaining -= n;
    return true;
  };
  switch (c->phase) {
    case Phase::Head: {
      const qsizetype end = c->in.indexOf("\r\n\r\n");
      // One cap covers both cases: a complete head that is too long, and one still growing without
      // its blank line.
      if (end < 0 ? c->in.size() > limits_.maxHeaderBytes : end > limits_.maxHeaderBytes) {
        refuse(c, headersTooLarge());
        return true;
      }
      if (end < 0) return false;
      parseHead(c, end);
      return true;
    }
    case Phase::Body:
      if (!takeBody()) return false;
      if (c->remaining == 0) complete(c);
      return true;
    case Phase::ChunkSize: {
      const qsizetype eol = c->in.indexOf("\r\n");
      if (eol < 0) {
        if (c->in.size() <= kMaxChunkLine) return false;
        refuse(c, malformed("a chunk size line is too long"));
        return true;
      }
      QByteArray line = c->in.left(eol);
      c->in.remove(0, eol + 2);
      if (const qsizetype semi = line.indexOf(';'); semi >= 0) line.truncate(semi);
      line = line.trimmed();
      bool ok = false;
      // Twelve hexadecimal digits stay below 2^48, so adding the body size below cannot overflow.
      // "1A;x=y" has lost its extension by now and gives 26; an empty line or a negative number is
      // refused.
      const qint64 size = line.size() <= 12 ? line.toLongLong(&ok, 16) : -1;
      if (!ok || size < 0) {
        refuse(c, malformed("a chunk size is not a hexadecimal number"));
        return true;
      }
      // Cut off as soon as the body would pass the cap, before its bytes are read.
      if (c->current.body.size() + size > limits_.maxBodyBytes) {
        refuse(c, tooLarge());
        return true;
      }
      c->remaining = size;
      // A body ending in "0", CRLF, CRLF goes to Trailers here, where the empty line that follows
      // completes the request.
      c->phase = size == 0 ? Phase::Trailers : Phase::ChunkData;
      return true;
    }
    case Phase::ChunkData:
      if (!takeBody()) return false;
      if (c->remaining == 0) c->phase = Phase::ChunkEnd;
      return true;
    case Phase::ChunkEnd:
      if (c->in.size() < 2) return false;
      if (!c->in.startsWith("\r\n")) {
        refuse(c, malformed("a chunk does not end with CRLF"));
        return true;
      }
      c->in.remove(0, 2);
      c->phase = Phase::ChunkSize;
      return true;
    case Phase::Trailers: {
      const qsizetype eol = c->in.indexOf("\r\n");
      if (eol < 0) {
        if (c->in.size() <= limits_.maxHeaderBytes) return false;
        refuse(c, headersTooLarge());
        return true;
      }
      const bool last = eol == 0;
      c->in.remove(0, eol + 2);  // trailer fields are not used
      if (last) complete(c);
      return true;
    }
    case Phase::Finishing: return false;
  }
  return false;
}

// Removes the head and its blank line first, so what stays in `in` is body or the next request.
// Each refusal returns at once, leaving `current` unset.
void HttpFront::parseHead(const Conn& c, qsizetype end) {
  const QByteArray head = c->in.left(end);
  c->in.remove(0, end + 4);
  QList<QByteArray> lines;
  // An empty head still yields one empty line, which then fails the request line test.
  for (qsizetype from = 0; from <= head.size();) {
    qsizetype eol = head.indexOf("\r\n", from);
    if (eol < 0) eol = head.size();
    lines.append(head.mid(from, eol - from));
    from = eol + 2;
  }
  const QList<QByteArray> start = lines.value(0).split(' ');
  if (start.size() != 3 || !start[2].startsWith("HTTP/1.") || start[1].isEmpty()) return refuse(c, malformed("not an HTTP/1.x request line"));
  Request r;
  // Other methods reach the router under one name, so it must not expect to see HEAD or PUT as
  // such.
  r.method = start[0] == "GET" || start[0] == "POST" ? start[0] : QByteArray("OTHER");
  const QUrl url = QUrl::fromEncoded(start[1]);
  if (!url.isValid() || (!start[1].startsWith('/') && url.scheme().isEmpty())) return refuse(c, malformed("not a request target"));
  // The path is percent-decoded but the query is not: "/a%20b?q=%26" gives "/a b" and "q=%26", so
  // an encoded "&" is not taken for a separator.
  r.path = url.path();
  r.query = url.query(QUrl::FullyEncoded).toUtf8();
  r.peer = c->peer;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray& line = lines[i];
    const qsizetype colon = line.indexOf(':');
    // Whitespace around a name is refused, which rules out both "Host : x" and header lines folded
    // onto the next.
    if (colon <= 0 || line.left(colon) != line.left(colon).trimmed()) return refuse(c, malformed("a header line is malformed"));
    r.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
  }
  const QList<QByteArray> connection = tokens(r.header("Connection"));
  // HTTP/1.0 connections close unless keep-alive is asked for; later ones stay open unless close
  // is.
  const bool close = start[2] == "HTTP/1.0" ? !connection.contains("keep-alive") : connection.contains("close");

  bool chunked = false;
  qint64 length = 0;
  QByteArray declared;
  // Walks every header so that repeats are seen: "5" twice is accepted, "5" and "6" is refused
  // because the body's end would be ambiguous.
  for (const auto& [k, v] : r.headers) {
    if (k.compare("Content-Length", Qt::CaseInsensitive) != 0) continue;
    if (!declared.isNull() && v != declared) return refuse(c, malformed("two different Content-Length headers"));
    declared = v;
  }
  if (const QByteArray te = r.header("Transfer-Encoding"); !te.isEmpty()) {
    if (!declared.isNull()) return refuse(c, malformed("both Transfer-Encoding and Content-Length"));
    if (tokens(te) != QList<QByteArray>{"chunked"}) return refuse(c, malformed("only the chunked transfer coding is understood"));
    chunked = true;
  } else if (!declared.isNull()) {
    // Eighteen digits always fit a qint64, so the conversion cannot overflow. Testing each
    // character also refuses signs, as in "+5".
    bool ok = declared.size() <= 18 && !declared.isEmpty();
    for (char ch : declared) ok = ok && ch >= '0' && ch <= '9';
    if (!ok) return refuse(c, malformed("Content-Length is not a number"));
    length = declared.toLongLong();
    // Refused before a byte of the body is read.
    if (length > limits_.maxBodyBytes) return refuse(c, tooLarge());
  }
  // The interim response is skipped while earlier replies are outstanding, since the client would
  // read it as belonging to one of them.
  if ((chunked || length > 0) && r.header("Expect").toLower() == "100-continue" && !c->waiting && c->queued.empty())
    c->socket->write("HTTP/1.1 100 Continue\r\n\r\n");

  c->current = std::move(r);
  c->currentClose = close;
  if (chunked || length > 0) {
    c->phase = chunked ? Phase::ChunkSize : Phase::Body;
    c->remaining = length;
    c->current.body.reserve(qsizetype(length));
    // One deadline for the whole body, chunked or not; arriving data does not extend it.
    c->deadline = now() + limits_.bodyTimeoutMs;
    return;
  }
  complete(c);
}

void HttpFront::complete(const Conn& c) {
  // The record is reset before enqueue, which may write a closing reply at once: finish then sets
  // the Finishing phase and linger deadline, and a later reset would undo them.
  Pending p{std::move(c->current), c->currentClose, std::nullopt};
  c->current = Request{};
  c->phase = Phase::Head;
  c->remaining = 0;
  // Bytes already here belong to the next request, which has begun.
  c->headStarted = !c->in.isEmpty();
  // No deadline runs while the request is being answered, unless the next has begun; drain sets
  // the idle one afterwards.
  c->deadline = c->headStarted ? now() + limits_.headerTimeoutMs : 0;
  if (p.close) c->closing = true;  // nothing after it is read as a request
  enqueue(c, std::move(p));
}

void HttpFront::refuse(const Conn& c, const Reply& reply) {
  // The connection is out of step with the client: it ends with this reply, after the earlier ones.
  c->closing = true;
  c->in.clear();
  c->phase = Phase::Head;
  c->deadline = 0;  // the replies before it come first; the linger starts with it
  enqueue(c, Pending{Request{}, true, reply});
}

// ---------------------------------------------------------------- replying

void HttpFront::enqueue(const Conn& c, Pending p) {
  c->queued.push_back(std::move(p));
  if (!c->waiting) drain(c);
}

// A request is not routed until the one before it has its reply, so pipelined requests also take
// effect in order. If the first of three is deferred, the other two stay queued unrouted.
void HttpFront::drain(const Conn& c) {
  while (!c->dead && !c->waiting && !c->queued.empty()) {
    Pending p = std::move(c->queued.front());
    c->queued.pop_front();
    if (p.early) {
      write(c, *p.early, true);
      continue;
    }
    Routed routed = router_(p.request);
    if (auto* work = std::get_if<DeferredWork>(&routed)) {
      // Must be set before startWork: a pool that refuses the work makes replied run inside that
      // call, and setting it afterwards would leave the connection waiting for good.
      c->waiting = true;
      startWork(c, std::move(*work), p.close);
      return;
    }
    if (auto* read = std::get_if<DeferredRead>(&routed)) {
      if (!reads_) {
        write(c, settle_(*read), p.close);
        continue;
      }
      c->waiting = true;
      const std::weak_ptr<Connection> w = c;
      reads_->select(read->sql, read->values, this, [this, w, close = p.close, finish = std::move(read->finish)](const store::Rows& rows) {
        // The operation runs even when its client has gone, as it would have without the pool.
        replied(w, finish(rows), close);
      });
      return;
    }
    write(c, std::get<Reply>(routed), p.close);
  }
  if (c->dead || c->waiting || !c->queued.empty() || c->closing) return;
  // Nothing is owed and no new request has begun, so the connection is now idle.
  if (c->phase == Phase::Head && !c->headStarted) c->deadline = now() + limits_.idleTimeoutMs;
  pump(c);  // requests held back while the queue was full
}

void HttpFront::startWork(const Conn& c, DeferredWork work, bool close) {
  const std::weak_ptr<Connection> w = c;
  auto run = [this, w, close, work = std::move(work)]() {
    if (!workers_) workers_ = std::make_unique<WorkPool>(WorkPool::sparedCores(2), 256);
    // Like a read, the operation finishes even when its client has gone.
    const bool queued = workers_->submit(work.work, this, [this, w, close, finish = work.finish](const QVariant& result) {
      replied(w, finish(result), close);
    });
    // Work the pool did not take is finished with no result, so the client still gets a reply in
    // its turn.
    if (!queued) replied(w, work.finish(std::nullopt), close);
  };
  // The delay comes before the work is submitted, and `waiting` stays set throughout, so later
  // requests on this connection are held too. The timer is bound to the front and dies with it.
  if (work.holdMs > 0)
    QTimer::singleShot(std::chrono::milliseconds(work.holdMs), this, std::move(run));
  else
    run();
}

// `waiting` is cleared first, or drain would return without serving the queue.
void HttpFront::replied(const std::weak_ptr<Connection>& w, const Reply& reply, bool close) {
  const Conn c = w.lock();
  if (!c || c->dead) return;
  c->waiting = false;
  write(c, reply, close);
  drain(c);
}

void HttpFront::write(const Conn& c, const Reply& reply, bool close) {
  QByteArray out;
  out.reserve(reply.body.size() + 160);
  out += "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasons().value(reply.status, "Status") + "\r\n";
  out += "Content-Type: " + reply.contentType + "\r\n";
  out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
  if (close) out += "Connection: close\r\n";
  out += "\r\n";
  out += reply.body;
  c->socket->write(out);
  // What the kernel does not take at once waits here for the client: one that does not read its
  // replies is let go once they pass the bound.
  c->socket->flush();
  // Counts unsent bytes of earlier replies as well as this one.
  if (c->socket->bytesToWrite() > limits_.maxQueuedBytes) return drop(c);
  if (close) finish(c);
}

// Reached after a last reply and from sweep for an idle connection. If the client does not close
// within the linger time, sweep drops it.
void HttpFront::finish(const Conn& c) {
  c->phase = Phase::Finishing;
  c->closing = true;
  c->queued.clear();
  c->in.clear();
  c->deadline = now() + limits_.lingerMs;
  shutdownWrite(c);
}

void HttpFront::shutdownWrite(const Conn& c) {
  // Half-close once the last reply is out, and read on a little: closing with the client's bytes
  // unread would reset the connection and could take the reply with it.
  if (c->shut || c->socket->bytesToWrite() > 0) return;
  c->shut = true;
  ::shutdown(int(c->socket->socketDescriptor()), SHUT_WR);
}

// Signals are disconnected before abort, which would otherwise emit disconnected and call back in
// here. deleteLater is needed because this can run inside one of the socket's own signals. `c`
// must not refer into connections_, whose entry is removed here.
void HttpFront::drop(const Conn& c) {
  if (c->dead) return;
  c->dead = true;
  connections_.remove(c->socket);
  c->socket->disconnect(this);
  c->socket->abort();
  c->socket->deleteLater();
  c->queued.clear();
  c->in.clear();
  c->current = Request{};
}

void HttpFront::sweep() {
  const qint64 t = now();
  // Collected first, since drop changes the map being walked.
  QList<Conn> expired;
  for (const Conn& c : std::as_const(connections_))
    if (c->deadline && t >= c->deadline) expired.append(c);
  for (const Conn& c : expired) {
    if (c->phase == Phase::Head && !c->headStarted && !c->closing) {
      // Idle between requests: a plain close, so a client about to reuse it sees the end cleanly.
      finish(c);
      continue;
    }
    // A request that stalled halfway, or a client still there after the linger, is cut without a
    // reply.
    drop(c);
  }
}

}  // namespace corvane::services
