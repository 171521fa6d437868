// A bare TCP client for requests no HTTP client library would send: malformed, paced,
// oversized. Talks to 127.0.0.1 only; every read gives up after its timeout.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace orvo::testing {

// True when `answer` holds a whole response: its headers and as many body bytes as its
// Content-Length says.
inline bool wholeResponse(const std::string& answer) {
  size_t end = answer.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  size_t at = answer.find("Content-Length: ");
  size_t length = at < end ? std::stoul(answer.substr(at + 16, 20)) : 0;
  return answer.size() >= end + 4 + length;
}

// The status code of a raw answer, 0 when none came.
inline int answerStatus(const std::string& answer) {
  return answer.starts_with("HTTP/1.1 ") && answer.size() >= 12 ? std::stoi(answer.substr(9, 3))
                                                                : 0;
}

// One connection to 127.0.0.1:port, closed when the object goes. `source`, when given, is the
// loopback address it comes from ("127.0.0.2": every 127.x.y.z reaches 127.0.0.1 on Linux), so
// that a test can be several clients.
class RawConnection {
 public:
  explicit RawConnection(int port, std::chrono::milliseconds readTimeout = std::chrono::seconds(1),
                         const char* source = nullptr)
      : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    if (source) {
      sockaddr_in from{};
      from.sin_family = AF_INET;
      ::inet_pton(AF_INET, source, &from.sin_addr);
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(readTimeout).count();
    timeval wait{static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000)};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }

  // False when the server no longer takes bytes (it closed or reset the connection).
  bool send(const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
      ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  // What arrives until one whole response is in, the server closes, or a read times out.
  std::string receiveResponse() {
    std::string answer;
    char buffer[4096];
    for (ssize_t n; !wholeResponse(answer) && (n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;) {
      answer.append(buffer, static_cast<size_t>(n));
    }
    return answer;
  }

  // True when the server closed the connection (a read gives end of file or a reset) before
  // the read timeout; bytes that arrive first are dropped.
  bool closedByServer() {
    char buffer[4096];
    for (;;) {
      ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n == 0) return true;
      if (n < 0) return errno == ECONNRESET;
    }
  }

 private:
  int fd_;
  bool connected_ = false;
};

// Sends `bytes` on a fresh connection and returns what the server answered: one whole
// response, or what came before it closed the connection or a second passed.
inline std::string rawExchange(int port, const std::string& bytes) {
  RawConnection connection(port);
  if (!connection.connected()) return "";
  connection.send(bytes);
  return connection.receiveResponse();
}

}  // namespace orvo::testing
