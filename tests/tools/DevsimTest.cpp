// orvane-devsim.exe on loopback, checked with raw socket requests.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

#include "common/Text.h"
#include "devsim/DevsimOptions.h"
#include "devsim/DigestAuth.h"
#include "peers/LoopbackPeer.h"
#include "tools/DevsimProcess.h"

using toolstest::ChildProcess;
using toolstest::DevsimProcess;

namespace {

const char kStatusBody0[] = "<html><head><title>Orvane devsim</title></head><body><h1>Orvane virtual printer</h1>"
                            "<p>Status: READY</p><p>Jobs received: 0</p></body></html>\n";
const char kUnauthorizedBody[] = "<html><body><p>Authentication required.</p></body></html>\n";

enum class Until { Close, HalfCloseThenClose, LineEnd };

// A connected socket that sends `request` and reads until the server closes
// (after shutting its own sending side down, for HalfCloseThenClose), until
// the first line end, or until 5 seconds pass.
std::string Exchange(unsigned short port, const std::string& request, Until until = Until::Close)
{
    peers::EnsureWinsock();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        send(s, request.data(), static_cast<int>(request.size()), 0);
        if (until == Until::HalfCloseThenClose) {
            shutdown(s, SD_SEND);
        }
        const ULONGLONG deadline = GetTickCount64() + 5000;
        char buffer[4096];
        while (GetTickCount64() < deadline) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(s, &readable);
            timeval slice{0, 50000};
            if (select(0, &readable, nullptr, nullptr, &slice) != 1) {
                continue;
            }
            const int got = recv(s, buffer, sizeof(buffer), 0);
            if (got <= 0) {
                break;
            }
            answer.append(buffer, static_cast<size_t>(got));
            if (until == Until::LineEnd && answer.find("\r\n") != std::string::npos) {
                break;
            }
        }
    }
    closesocket(s);
    return answer;
}

std::string Get(unsigned short port, const std::string& path, const std::string& extraHeaders = "")
{
    return Exchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders
                              + "Connection: close\r\n\r\n");
}

std::string HeaderValue(const std::string& response, const std::string& name)
{
    const size_t start = response.find("\r\n" + name + ": ");
    if (start == std::string::npos) {
        return std::string();
    }
    const size_t valueStart = start + name.size() + 4;
    return response.substr(valueStart, response.find("\r\n", valueStart) - valueStart);
}

class Devsim : public ::testing::Test {
protected:
    DevsimProcess devsim{{L"--idle", L"200", L"--user", L"alice", L"--password", L"wonder land"}};
};

TEST_F(Devsim, ServesTheStatusPageWithItsLength)
{
    ASSERT_TRUE(devsim.Running());
    EXPECT_EQ(std::string("HTTP/1.1 200 OK\r\nServer: orvane-devsim\r\nContent-Type: text/html\r\nContent-Length: 142\r\n"
                          "Connection: close\r\n\r\n")
                  + kStatusBody0,
              Get(devsim.HttpPort(), "/status"));
    EXPECT_EQ(142u, std::string(kStatusBody0).size());
}

TEST_F(Devsim, ServesTheChunkedPageInThreeChunks)
{
    ASSERT_TRUE(devsim.Running());
    EXPECT_EQ("HTTP/1.1 200 OK\r\nServer: orvane-devsim\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n"
              "Connection: close\r\n\r\n"
              "d\r\n<html><body>\n\r\n22\r\n<p>This page comes in chunks.</p>\n\r\nf\r\n</body></html>\n\r\n0\r\n\r\n",
              Get(devsim.HttpPort(), "/chunked"));
}

TEST_F(Devsim, KeepsTheConnectionForPipelinedRequestsAndAnswersHeadWithoutBody)
{
    ASSERT_TRUE(devsim.Running());
    const std::string answer = Exchange(devsim.HttpPort(), "HEAD /status HTTP/1.1\r\nHost: h\r\n\r\n"
                                                           "GET /nowhere HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    EXPECT_EQ("HTTP/1.1 200 OK\r\nServer: orvane-devsim\r\nContent-Type: text/html\r\nContent-Length: 142\r\n"
              "Connection: keep-alive\r\n\r\n"
              "HTTP/1.1 404 Not Found\r\nServer: orvane-devsim\r\nContent-Type: text/html\r\nContent-Length: 44\r\n"
              "Connection: close\r\n\r\n<html><body><p>Not found.</p></body></html>\n",
              answer);
}

TEST_F(Devsim, AsksForBasicCredentialsAndAcceptsTheConfiguredOnes)
{
    ASSERT_TRUE(devsim.Running());
    EXPECT_EQ(std::string("HTTP/1.1 401 Unauthorized\r\nServer: orvane-devsim\r\nContent-Type: text/html\r\n"
                          "WWW-Authenticate: Basic realm=\"Orvane devsim\"\r\nContent-Length: 58\r\n"
                          "Connection: close\r\n\r\n")
                  + kUnauthorizedBody,
              Get(devsim.HttpPort(), "/basic"));
    // "alice:wonder land" and "alice:wrong".
    EXPECT_EQ("HTTP/1.1 200 OK\r\nServer: orvane-devsim\r\nContent-Type: text/html\r\nContent-Length: 64\r\n"
              "Connection: close\r\n\r\n<html><body><p>Basic authentication accepted.</p></body></html>\n",
              Get(devsim.HttpPort(), "/basic", "Authorization: Basic YWxpY2U6d29uZGVyIGxhbmQ=\r\n"));
    EXPECT_EQ(0u, Get(devsim.HttpPort(), "/basic", "Authorization: Basic YWxpY2U6d3Jvbmc=\r\n")
                      .find("HTTP/1.1 401 Unauthorized\r\n"));
}

TEST_F(Devsim, AsksForDigestCredentialsAndAcceptsACorrectResponse)
{
    ASSERT_TRUE(devsim.Running());
    const std::string challenge = Get(devsim.HttpPort(), "/digest");
    EXPECT_EQ(0u, challenge.find("HTTP/1.1 401 Unauthorized\r\n"));
    auto parameters = devsim::DigestAuth::Parameters(HeaderValue(challenge, "WWW-Authenticate"));
    ASSERT_EQ(4u, parameters.size());
    EXPECT_EQ("Orvane devsim", parameters["realm"]);
    EXPECT_EQ("auth", parameters["qop"]);
    EXPECT_EQ("MD5", parameters["algorithm"]);
    const std::string nonce = parameters["nonce"];
    EXPECT_EQ(32u, nonce.size());

    auto authorization = [&](const std::string& password) {
        return "Authorization: Digest username=\"alice\", realm=\"Orvane devsim\", nonce=\"" + nonce
               + "\", uri=\"/digest\", qop=auth, nc=00000001, cnonce=\"4a5b\", response=\""
               + devsim::DigestAuth::Response("alice", "Orvane devsim", password, "GET", "/digest", nonce, "00000001",
                                              "4a5b", "auth")
               + "\"\r\n";
    };
    EXPECT_EQ("HTTP/1.1 200 OK\r\nServer: orvane-devsim\r\nContent-Type: text/html\r\nContent-Length: 65\r\n"
              "Connection: close\r\n\r\n<html><body><p>Digest authentication accepted.</p></body></html>\n",
              Get(devsim.HttpPort(), "/digest", authorization("wonder land")));
    EXPECT_EQ(0u, Get(devsim.HttpPort(), "/digest", authorization("wonderland")).find("HTTP/1.1 401 Unauthorized\r\n"));
}

TEST_F(Devsim, RedirectsToTheStatusPageOfTheRequestedHost)
{
    ASSERT_TRUE(devsim.Running());
    const std::string answer = Get(devsim.HttpPort(), "/redirect");
    EXPECT_EQ(0u, answer.find("HTTP/1.1 302 Found\r\n"));
    EXPECT_EQ("http://127.0.0.1/status", HeaderValue(answer, "Location"));
}

TEST_F(Devsim, EchoesAnyRequestAndLogsTheSizeOfItsBody)
{
    ASSERT_TRUE(devsim.Running());
    const std::string put = "PUT /echo?x=1 HTTP/1.1\r\nHost: h\r\nX-Test: 1\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc";
    EXPECT_EQ("HTTP/1.1 200 OK\r\nServer: orvane-devsim\r\nContent-Type: text/plain\r\nContent-Length: 87\r\n"
              "Connection: close\r\n\r\n" + put,
              Exchange(devsim.HttpPort(), put));
    EXPECT_EQ(0u, Exchange(devsim.HttpPort(), "DELETE /echo HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n")
                      .find("HTTP/1.1 200 OK\r\n"));
    // Other pages take GET, HEAD and POST only.
    EXPECT_EQ(0u, Exchange(devsim.HttpPort(), "PUT /status HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\n"
                                              "Connection: close\r\n\r\nzz")
                      .find("HTTP/1.1 405 Method Not Allowed\r\n"));
    EXPECT_EQ((std::vector<std::string>{"http PUT /echo?x=1 from 127.0.0.1:P: 200 (3 bytes of body)",
                                        "http DELETE /echo from 127.0.0.1:P: 200",
                                        "http PUT /status from 127.0.0.1:P: 405 (2 bytes of body)"}),
              devsim.HttpRequests());
}

TEST_F(Devsim, StoresAJobAnswersItAndListsIt)
{
    ASSERT_TRUE(devsim.Running());
    EXPECT_EQ("JOB 1 RECEIVED 9 BYTES\r\n",
              Exchange(devsim.JobPort(), std::string("hello\x1b\0job", 9), Until::HalfCloseThenClose));
    std::string stored;
    ASSERT_TRUE(devsim.ReadJob(L"job-0001.prn", &stored));
    EXPECT_EQ(std::string("hello\x1b\0job", 9), stored);
    const std::string jobs = Get(devsim.HttpPort(), "/jobs");
    EXPECT_EQ("jobs: 1\r\njob 1: job-0001.prn 9 bytes\r\n", jobs.substr(jobs.find("\r\n\r\n") + 4));
}

TEST_F(Devsim, AnswersAJobAfterTheIdleTimeAndASilentHostWithItsStatus)
{
    ASSERT_TRUE(devsim.Running());
    // The host keeps its side open: the idle time of 200 ms ends the job.
    EXPECT_EQ("STATUS READY JOBS 0\r\n", Exchange(devsim.JobPort(), "", Until::LineEnd));
    EXPECT_EQ("JOB 1 RECEIVED 4 BYTES\r\n", Exchange(devsim.JobPort(), "%!PS", Until::LineEnd));
    EXPECT_EQ("STATUS READY JOBS 1\r\n", Exchange(devsim.JobPort(), "", Until::LineEnd));
    std::vector<std::string> answers;
    std::vector<std::string> stored;
    for (const std::string& line : devsim.Process().OutputLines()) {
        if (line.rfind("answer to 127.0.0.1:", 0) == 0) {
            answers.push_back(line.substr(line.find(": ") + 2));
        } else if (line.compare(0, 4, "job ") == 0 && line.find(" stored ") != std::string::npos) {
            stored.push_back(line);
        }
    }
    EXPECT_EQ((std::vector<std::string>{"STATUS READY JOBS 0", "JOB 1 RECEIVED 4 BYTES", "STATUS READY JOBS 1"}),
              answers);
    EXPECT_EQ(std::vector<std::string>{"job 1 stored 4 bytes in " + tools::Text::Narrow(devsim.JobsFolder())
                                       + "\\job-0001.prn"},
              stored);
}

TEST(DevsimProgram, StopsAtItsTimeLimitAndLogsEachEvent)
{
    DevsimProcess devsim{{L"--seconds", L"2"}};
    ASSERT_TRUE(devsim.Running());
    EXPECT_EQ(0, devsim.Process().Wait(10000));
    const std::vector<std::string> lines = devsim.Process().OutputLines();
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ(0u, lines[0].find("jobs go to "));
    EXPECT_EQ("job port listening on 127.0.0.1:" + std::to_string(devsim.JobPort()), lines[1]);
    EXPECT_EQ("http port listening on 127.0.0.1:" + std::to_string(devsim.HttpPort()), lines[2]);
    EXPECT_EQ("stopping: time limit", lines[3]);
    EXPECT_EQ("stopped", lines[4]);
}

TEST(DevsimProgram, DescribesItselfOnHelp)
{
    const toolstest::RunResult result = toolstest::RunTool(L"orvane-devsim.exe", {L"--help"});
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ(ChildProcess::Lines(devsim::DevsimOptions::Usage()), result.out);
    ASSERT_FALSE(result.out.empty());
    EXPECT_EQ("usage: orvane-devsim [OPTIONS]", result.out.front());
    EXPECT_TRUE(result.err.empty());
}

TEST(DevsimProgram, RejectsBadOptionsWithExitCodeTwo)
{
    const toolstest::RunResult result = toolstest::RunTool(L"orvane-devsim.exe", {L"--job-port", L"70000"});
    EXPECT_EQ(2, result.exitCode);
    EXPECT_EQ((std::vector<std::string>{"orvane-devsim: option --job-port needs a number from 0 to 65535, not '70000'",
                                        "see 'orvane-devsim --help'"}),
              result.err);
    EXPECT_TRUE(result.out.empty());
}

TEST(DevsimProgram, ExitsWithOneWhenItsPortIsTaken)
{
    DevsimProcess first;
    ASSERT_TRUE(first.Running());
    const toolstest::RunResult second = toolstest::RunTool(
        L"orvane-devsim.exe", {L"--job-port", std::to_wstring(first.JobPort()), L"--http-port", L"0", L"--jobs",
                               first.JobsFolder(), L"--seconds", L"5"});
    EXPECT_EQ(1, second.exitCode);
    ASSERT_EQ(1u, second.err.size());
    EXPECT_EQ("orvane-devsim: cannot listen on 127.0.0.1:" + std::to_string(first.JobPort()) + ": error 10048 (",
              second.err[0].substr(0, second.err[0].find('(') + 1));
}

}  // namespace
