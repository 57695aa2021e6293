/*
 * Exercises connecting to a printer on three levels: parsing single answers into a connect result,
 * protocol version or model id; the exchanges negotiate and run_b1_handshake; and
 * Printer::connect, which runs both and then starts the session. The transports answer from a
 * queue filled beforehand in the order the requests will be made, so one answer too few or too
 * many shifts what later requests receive. The tests compare the returned value or error, and
 * often also the recorded frames or events.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "labelprinter/hex.hpp"
#include "labelprinter/mock_transport.hpp"
#include "labelprinter/protocol.hpp"
#include "scripted_transport.hpp"

namespace labelprinter {
namespace {

using test::ScriptedTransport;

// Status data whose version bytes (data[11], data[12]) are hi, lo.
Packet status_data(std::uint8_t hi, std::uint8_t lo, std::size_t size = 13) {
  Packet packet{0xB5, Bytes(size, 0)};
  // Index 12 needs at least 13 bytes, so a smaller size drops hi and lo and leaves the data all
  // zero. The 12-byte packets that trigger the too-short error are made this way.
  if (size > 12) {
    packet.data[11] = hi;
    packet.data[12] = lo;
  }
  return packet;
}

// Nine info queries, the DC heartbeat, then the model id request, which shares command 40 with the
// queries. These names show order and count but not the keys; handshake_frames() covers those.
const std::vector<std::string> kHandshakeEvents{"send 40", "send 40", "send 40", "send 40", "send 40", "send 40",
                                                "send 40", "send 40", "send 40", "send DC", "send 40"};

std::vector<Bytes> handshake_frames() {
  std::vector<Bytes> frames;
  // The order counts, because the frames are compared as a sequence. 0x49 is second and also last,
  // and both requests must be sent.
  constexpr std::uint8_t kInfoKeys[] = {0x48, 0x49, 0x4B, 0x4D, 0x4A, 0x47, 0x43, 0x4C, 0x49};
  for (const std::uint8_t key : kInfoKeys) {
    frames.push_back(parse_hex("55 55 40 01"));
    frames.back().push_back(key);
    // The checksum is the XOR of command, length and data. Command 0x40 and length 0x01 give 0x41,
    // so key 0x48 ends in 0x09 and the frame is 55 55 40 01 48 09 AA AA.
    frames.back().insert(frames.back().end(), {static_cast<std::uint8_t>(0x41 ^ key), 0xAA, 0xAA});
  }
  frames.push_back(parse_hex("55 55 DC 01 04 D9 AA AA"));
  // Here 49 is the checksum, 0x41 ^ 0x08, and not the info key of the same value.
  frames.push_back(parse_hex("55 55 40 01 08 49 AA AA"));
  return frames;
}

TEST(ConnectResponse, ResultBytesAndErrors) {
  const struct {
    Packet response;
    // A row fills in either result or error. An empty result selects the failure branch below, so
    // the null error of a success row is never read.
    std::optional<ConnectResult> result;
    const char* error;
  } cases[] = {
      {Packet{0xC2, {0}}, ConnectResult::Disconnect, nullptr},
      {Packet{0xC2, {1}}, ConnectResult::Connected, nullptr},
      {Packet{0xC2, {2, 9, 9}}, ConnectResult::ConnectedNew, nullptr},  // extra bytes ignored
      {Packet{0xC2, {3}}, ConnectResult::ConnectedV3, nullptr},
      {Packet{0xC2, {0x5A}}, ConnectResult::FirmwareErrors, nullptr},
      {Packet{0xC2, {4}}, ConnectResult::Unknown(4), nullptr},
      {Packet{0xC3, {1}}, std::nullopt, "expected connect response 0xc2, got 0xc3"},
      {Packet{0xC2, {}}, std::nullopt, "connect response missing result byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.response.to_bytes()));
    auto parsed = parse_connect_response(c.response);
    if (c.result) {
      ASSERT_TRUE(parsed.has_value()) << parsed.error().display();
      EXPECT_EQ(*parsed, *c.result);
    } else {
      ASSERT_FALSE(parsed.has_value());
      EXPECT_EQ(parsed.error(), NiimbotError::protocol(c.error));
    }
  }
}

TEST(ProtocolVersion, ThresholdsAndErrors) {
  // The rows sit on both sides of each step: 2,3 gives 0 but 2,4 gives 3, and 3,1 gives 4 but 3,2
  // gives 5. The row 2,99 shows that a large low byte does not carry over into the next high byte.
  const struct {
    std::uint8_t hi, lo, version;
  } cases[] = {{0, 0, 0}, {2, 3, 0}, {2, 4, 3}, {2, 99, 3}, {3, 0, 4}, {3, 1, 4}, {3, 2, 5}, {255, 255, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.hi) + "," + std::to_string(c.lo));
    EXPECT_EQ(parse_protocol_version(status_data(c.hi, c.lo)), c.version);
  }
  EXPECT_EQ(parse_protocol_version(status_data(3, 2, 20)), 5);  // longer data is fine
  EXPECT_EQ(parse_protocol_version(status_data(0, 0, 12)).error(),
            NiimbotError::protocol("printer status response too short (12 bytes)"));
  EXPECT_EQ(parse_protocol_version(Packet{0xB3, Bytes(13, 0)}).error(),
            NiimbotError::protocol("expected printer status response 0xb5, got 0xb3"));
}

TEST(ModelIdResponse, LengthsAndCode) {
  // No data counts as id 0 and a single byte is the id itself. From two bytes on, the first two
  // are read high byte first, 0x12 and 0x00 giving 0x1200, and a third is ignored.
  EXPECT_EQ(parse_model_id_response(Packet{0x48, {}}), 0);
  EXPECT_EQ(parse_model_id_response(Packet{0x48, {0x12}}), 18);
  EXPECT_EQ(parse_model_id_response(Packet{0x48, {0x12, 0x00}}), 0x1200);
  EXPECT_EQ(parse_model_id_response(Packet{0x48, {0x12, 0x00, 0x05}}), 0x1200);
  EXPECT_EQ(parse_model_id_response(Packet{0x49, {0x12, 0x00}}).error(),
            NiimbotError::protocol("expected model id response 0x48, got 0x49"));
}

TEST(Negotiate, EveryConnectResult) {
  const struct {
    std::uint8_t result_byte;
    std::optional<std::uint8_t> version;  // nullopt: fails with error
    const char* error;
    bool sends_status_request;
  } cases[] = {
      {1, 0, nullptr, false},
      {2, 1, nullptr, false},
      {3, 4, nullptr, true},  // the status answer below says 3.00
      {0, std::nullopt, "connect refused: Disconnect", false},
      {0x5A, std::nullopt, "connect refused: FirmwareErrors", false},
      {4, std::nullopt, "unknown connect result: 0x04", false},
      {0xFF, std::nullopt, "unknown connect result: 0xff", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.result_byte));
    MockTransport mock;
    mock.push_response(Packet{0xC2, {c.result_byte}});
    // Queued for every row, though only connect result 3 leads to a request that takes it. In the
    // other rows the comparison of writes shows that no status request went out.
    mock.push_response(status_data(3, 0));
    auto negotiated = negotiate(mock);
    if (c.version) {
      ASSERT_TRUE(negotiated.has_value()) << negotiated.error().display();
      EXPECT_EQ(negotiated->first, ConnectResult::from_byte(c.result_byte));
      EXPECT_EQ(negotiated->second, *c.version);
    } else {
      ASSERT_FALSE(negotiated.has_value());
      EXPECT_EQ(negotiated.error(), NiimbotError::protocol(c.error));
    }
    // The connect frame carries an extra 03 before the 55 55 head, unlike the status request
    // below.
    std::vector<Bytes> expected{parse_hex("03 55 55 C1 01 01 C1 AA AA")};
    if (c.sends_status_request) expected.push_back(parse_hex("55 55 A5 01 01 A5 AA AA"));
    EXPECT_EQ(mock.writes, expected);
  }
}

TEST(Negotiate, TransportErrorsPassUnchanged) {
  const NiimbotError link = NiimbotError::transport("port closed");
  {
    ScriptedTransport t;
    t.answer_error(link);
    EXPECT_EQ(negotiate(t).error(), link);
  }
  {
    ScriptedTransport t;
    t.answer(Packet{0xC2, {3}});  // the status request then times out
    EXPECT_EQ(negotiate(t).error(), NiimbotError::timeout());
    EXPECT_EQ(t.events, (std::vector<std::string>{"send C1", "send A5"}));
  }
  {
    ScriptedTransport t;
    t.answer(Packet{0xC2, {3}});
    // One byte short of the version bytes: the parser's error comes out of negotiate as it is,
    // just like a transport error.
    t.answer(status_data(0, 0, 12));
    EXPECT_EQ(negotiate(t).error(), NiimbotError::protocol("printer status response too short (12 bytes)"));
  }
}

TEST(B1Handshake, ElevenRequestsInOrderWithAnyAnswersToTheQueries) {
  MockTransport mock;
  // The nine info answers may be anything at all.
  const Packet odd_answers[] = {{0x00, {}},      {0xFF, {1, 2, 3}}, {0xD9, {}},   {0x48, {0x99, 0x99}}, {0xC2, {0}},
                                {0xB3, Bytes(40, 7)}, {0x01, {}},  {0x40, {8}}, {0xAA, {0x55, 0x55}}};
  // Nine answers for nine queries, so the next two pushes line up with the heartbeat and the model
  // id request. Codes such as 0x48 and 0xC2 turn up here out of place and must not be acted on.
  for (const auto& p : odd_answers) mock.push_response(p);
  mock.push_response(Packet{0x12, {}});  // the heartbeat answer is not examined either
  mock.push_response(Packet{0x48, {0x12, 0x00}});

  // The version is the caller's to supply: the handshake does not ask for it, and 5 comes back as
  // the last field of the profile.
  auto profile = run_b1_handshake(mock, 5);
  ASSERT_TRUE(profile.has_value()) << profile.error().display();
  EXPECT_EQ(*profile, (PrinterProfile{300, 567, 0x1200, 5}));
  EXPECT_EQ(mock.writes, handshake_frames());
}

TEST(B1Handshake, FailedInfoQueriesDoNotStopIt) {
  for (const NiimbotError& error : {NiimbotError::timeout(), NiimbotError::transport("write failed"),
                                    NiimbotError::protocol("checksum mismatch (expected 00, got 01)")}) {
    SCOPED_TRACE(error.display());
    ScriptedTransport t;
    // Each failed query uses up one answer, so nine errors leave the heartbeat and the model id
    // request with good ones.
    for (int i = 0; i < 9; ++i) t.answer_error(error);
    t.answer(Packet{0xD9, {}});
    t.answer(Packet{0x48, {0x12, 0x00}});
    auto profile = run_b1_handshake(t, 0);
    ASSERT_TRUE(profile.has_value()) << profile.error().display();
    EXPECT_EQ(t.events, kHandshakeEvents);
    // All eleven requests wait up to 5000 ms, the heartbeat and model id request included.
    EXPECT_EQ(t.timeouts, std::vector<std::chrono::milliseconds>(11, std::chrono::milliseconds{5000}));
  }
}

TEST(B1Handshake, ErrorsThatStopIt) {
  const Packet any{0x00, {}};
  const Packet model{0x48, {0x12, 0x00}};
  const NiimbotError link = NiimbotError::transport("gone");
  const struct {
    const char* name;
    std::vector<Result<Packet>> script;  // answers after the nine queries
    NiimbotError error;
    // Counts the failing request too: 9 queries and the heartbeat make 10, and the model id
    // request makes 11.
    std::size_t requests;
  } cases[] = {
      {"heartbeat times out", {}, NiimbotError::timeout(), 10},
      {"heartbeat link failure", {std::unexpected(link)}, link, 10},
      {"model id times out", {any}, NiimbotError::timeout(), 11},
      {"model id link failure", {any, std::unexpected(link)}, link, 11},
      {"model id wrong code", {any, Packet{0x49, {0x12, 0x00}}},
       NiimbotError::protocol("expected model id response 0x48, got 0x49"), 11},
      {"one-byte model id", {any, Packet{0x48, {0x12}}}, NiimbotError::unsupported_model(18), 11},
      {"empty model id", {any, Packet{0x48, {}}}, NiimbotError::unsupported_model(0), 11},
      {"other model", {any, Packet{0x48, {0x12, 0x01}}}, NiimbotError::unsupported_model(0x1201), 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTransport t;
    for (int i = 0; i < 9; ++i) t.answer(any);
    // Pushed directly because an entry may be an error as well as a packet. An empty script leaves
    // the queue dry at the tenth request, which ScriptedTransport answers with a timeout.
    for (const auto& r : c.script) t.answers.push_back(r);
    auto profile = run_b1_handshake(t, 0);
    ASSERT_FALSE(profile.has_value());
    EXPECT_EQ(profile.error(), c.error);
    EXPECT_EQ(t.events.size(), c.requests);
  }
  EXPECT_EQ(NiimbotError::unsupported_model(18).display(), "unsupported printer model (id 18)");
}

TEST(PrinterConnect, StoresTheProfileAndStartsTheSession) {
  Printer<ScriptedTransport> printer{ScriptedTransport{}};
  EXPECT_FALSE(printer.profile().has_value());
  // The printer holds its own transport, so answers are queued and events read through this
  // reference.
  auto& t = printer.transport();
  t.answer(Packet{0xC2, {3}});
  t.answer(status_data(2, 4));
  // Nine info answers and one for the heartbeat; the model id must be the next in the queue.
  for (int i = 0; i < 10; ++i) t.answer(Packet{0x00, {}});
  t.answer(Packet{0x48, {0x12, 0x00, 0x05}});

  ASSERT_TRUE(printer.connect().has_value());
  // The final 3 is the protocol version negotiated from status bytes 2 and 4, handed on to the
  // handshake.
  EXPECT_EQ(printer.profile(), (PrinterProfile{300, 567, 0x1200, 3}));
  std::vector<std::string> expected{"send C1", "send A5"};
  expected.insert(expected.end(), kHandshakeEvents.begin(), kHandshakeEvents.end());
  // The session starts once, after the last handshake request.
  expected.emplace_back("session");
  EXPECT_EQ(t.events, expected);
}

TEST(PrinterConnect, FailureLeavesNoProfileAndNoSession) {
  {
    Printer<ScriptedTransport> printer{ScriptedTransport{}};
    printer.transport().answer(Packet{0xC2, {0}});
    EXPECT_EQ(printer.connect().error(), NiimbotError::protocol("connect refused: Disconnect"));
    EXPECT_FALSE(printer.profile().has_value());
    EXPECT_EQ(printer.transport().count("session"), 0u);
  }
  {
    Printer<MockTransport> printer{MockTransport{}};
    // Connect result 1 needs no status request, so the ten handshake answers follow at once.
    printer.transport().push_response(Packet{0xC2, {1}});
    for (int i = 0; i < 10; ++i) printer.transport().push_response(Packet{0x00, {}});
    // A well-formed answer for another model: 0x1000 is 4096, the id shown in the message.
    printer.transport().push_response(Packet{0x48, {0x10, 0x00}});
    EXPECT_EQ(printer.connect().error().display(), "unsupported printer model (id 4096)");
    EXPECT_FALSE(printer.profile().has_value());
  }
}

}  // namespace
}  // namespace labelprinter
