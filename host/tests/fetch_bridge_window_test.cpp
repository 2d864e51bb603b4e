// The fetch bridge from a permitted page: a streamed body from the API origin, a request sent as
// given, and every other address refused with nothing sent to it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/window_host.h"

namespace orvane {
namespace {

using runtime::Json;
using ::testing::HasSubstr;
using testing::host;
using testing::pages;

// A fetch takes three commands: http_fetch gives a request id, http_fetch_send gives the head with
// a second id for the body, and http_fetch_read_body gives one chunk per call. The last byte of a
// chunk is a flag, 0 while data follows and 1 at the end, and the bytes before it are the data.
TEST(FetchBridge, LetsAPageReadAStreamedBodyFromTheApiOrigin) {
  const std::string url = host->api->origin() + "/api/stream";
  // The body id is kept on window because the rest of the body is read by a separate script, after
  // the test has opened the gate.
  const Json first = pages().value(
      "main",
      "const ipc = window.__ORVANE_IPC__;"
      "const rid = await ipc.invoke('http_fetch', {method: 'GET', url: '" +
          url +
          "',"
          "  headers: [['Authorization', 'Bearer t0k']], body: null});"
          "const head = await ipc.invoke('http_fetch_send', {rid});"
          "window.__body = head.rid;"
          "const chunk = await ipc.invoke('http_fetch_read_body', {rid: head.rid});"
          "return {status: head.status, statusText: head.statusText, url: head.url,"
          "  type: head.headers.find(([k]) => k.toLowerCase() === 'content-type')[1], "
          "bytes: chunk instanceof Uint8Array,"
          "  flag: chunk[chunk.length - 1], text: new "
          "TextDecoder().decode(chunk.subarray(0, chunk.length - 1))};");
  EXPECT_EQ(first["status"], 200);
  EXPECT_EQ(first["statusText"], "OK");
  EXPECT_EQ(first["url"], url);
  EXPECT_EQ(first["type"], "text/event-stream");
  EXPECT_EQ(first["bytes"], true);
  // A flag of 0 tells the reader that the body has not ended, so it has to ask again.
  EXPECT_EQ(first["flag"], 0);
  EXPECT_EQ(first["text"], "data: {\"n\":1}\n\n");  // read before the server sent the rest

  // Opened only after the first chunk has been read. A bridge that collected the whole body before
  // answering would have left the first script waiting for data still held back here.
  host->stream_gate.open();
  // The two remaining events may come in one chunk or in several, so the loop joins text until the
  // flag is 1. The text of that last chunk is not added; ended checks instead that it holds the
  // flag byte and nothing else.
  const Json rest = pages().value(
      "main",
      "const ipc = window.__ORVANE_IPC__; let text = '';"
      "for (;;) { const chunk = await ipc.invoke('http_fetch_read_body', {rid: window.__body});"
      "  if (chunk[chunk.length - 1] === 1) return {text, ended: chunk.length === 1};"
      "  text += new TextDecoder().decode(chunk.subarray(0, chunk.length - 1)); }");
  EXPECT_EQ(rest["text"], "data: {\"n\":2}\n\ndata: {\"n\":3}\n\n");
  EXPECT_EQ(rest["ended"], true);
  // The page wrote the name as Authorization and it is looked up in lower case; the value must
  // reach the server unchanged.
  EXPECT_EQ(host->api->exchanges().back().header("authorization"), "Bearer t0k");
}

TEST(FetchBridge, SendsTheMethodHeadersAndBodyAsGiven) {
  // The arguments travel as JSON, so the body is given as a plain array of byte numbers: {"a":1}
  // becomes the seven numbers 123, 34, 97, 34, 58, 49, 125.
  const Json echo = pages().value(
      "main",
      "const ipc = window.__ORVANE_IPC__;"
      "const rid = await ipc.invoke('http_fetch', {method: 'POST', url: '" +
          host->api->origin() +
          "/api/echo',"
          "  headers: [['Content-Type', 'application/json']], body: Array.from(new "
          "TextEncoder().encode('{\"a\":1}'))});"
          "const head = await ipc.invoke('http_fetch_send', {rid}); let text = '';"
          "for (;;) { const c = await ipc.invoke('http_fetch_read_body', {rid: head.rid});"
          "  if (c[c.length - 1] === 1) break; text += new TextDecoder().decode(c.subarray(0, "
          "c.length - 1)); }"
          "return JSON.parse(text);");
  // The page gave no authorization, so the echo must show it empty; a header carried over from
  // another request would appear here.
  EXPECT_EQ(echo, (Json{{"method", "POST"},
                        {"authorization", ""},
                        {"contentType", "application/json"},
                        {"body", "{\"a\":1}"}}));
}

TEST(FetchBridge, RefusesEveryOtherAddressAndSendsItNothing) {
  const std::string other = host->elsewhere->origin();
  const std::string api_port = std::to_string(host->api->port());
  // Each address differs from the API origin in its own way. The second begins with the API's host
  // and port, but what stands before the @ is user information, so the request would go to the
  // other server; comparing text prefixes would let it pass. The last has the right host and port
  // and the wrong scheme.
  const std::vector<std::string> urls = {
      other + "/api/x",
      "http://127.0.0.1:" + api_port + "@127.0.0.1:" + std::to_string(host->elsewhere->port()) +
          "/",
      "http://localhost:" + std::to_string(host->elsewhere->port()) + "/api/x",
      "https://127.0.0.1:" + api_port + "/api/x",
  };
  // The list's JSON text serves as the script's array literal. The redirect case starts from a
  // permitted address, so http_fetch must accept it, outside any try, and the refusal has to come
  // from http_fetch_send.
  const Json refusals = pages().value(
      "main",
      "const out = [];"
      "for (const url of " +
          Json(urls).dump() +
          ") {"
          "  try { await window.__ORVANE_IPC__.invoke('http_fetch', {method: 'GET', url}); "
          "out.push('sent ' + url); }"
          "  catch (e) { out.push(String(e)); } }"
          "const rid = await window.__ORVANE_IPC__.invoke('http_fetch', {method: 'GET', url: '" +
          host->api->origin() +
          "/api/redirect-out'});"
          "try { await window.__ORVANE_IPC__.invoke('http_fetch_send', {rid}); "
          "out.push('followed'); }"
          "catch (e) { out.push(String(e)); }"
          "return out;");
  // One answer for each of the four addresses and one for the redirect, five in all; the indexing
  // below relies on it.
  ASSERT_EQ(refusals.size(), urls.size() + 1);
  for (std::size_t i = 0; i < urls.size(); ++i) {
    EXPECT_THAT(refusals[i].get<std::string>(),
                HasSubstr("invalid argument url of command http_fetch"))
        << urls[i];
  }
  EXPECT_EQ(refusals.back(), "redirect outside the fetch scope was refused");
  // An error text alone would not rule out a request that was sent first and refused afterwards;
  // the other server's own count does.
  EXPECT_EQ(host->elsewhere->requests(), 0);
}

}  // namespace
}  // namespace orvane
