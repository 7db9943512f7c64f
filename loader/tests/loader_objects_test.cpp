// The loader library's factory and the small objects: build-code checks with their boxes,
// the type table, the serial port object and the packet layer's limits.
#include <gtest/gtest.h>

#include "loader/packet_link.h"
#include "loader/quorin_loader.h"
#include "platform/serial_port.h"
#include "sim/pty_simulator.h"
#include "sim/testing/private_registry.h"
#include "toolkit/scripted_prompt.h"

namespace {

// Registered before the tests run, under a name different from that of the load tests.
[[maybe_unused]] ::testing::Environment* const kRegistry =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment("quorin-loader-objects"));

TEST(LoaderFactoryTest, BuildCodeTypesAndPointers) {
  auto prompts = std::make_shared<ScriptedPrompt>();
  PromptServiceScope scope(prompts);
  // A recognisable non-null value, so that a factory that cleared the pointer on a refused build
  // would be noticed.
  void* object = reinterpret_cast<void*>(0x1);
  // 0x112 ends in 2 and fails only the exact comparison, while 0x101 ends in 1 and fails the first
  // check. The two boxes are expected in that order.
  EXPECT_EQ(loader::CreateLoaderObject(kLoaderObjectType, &object, 0x112), E_UNEXPECTED);
  EXPECT_EQ(loader::CreateLoaderObject(kLoaderObjectType, &object, 0x101), E_UNEXPECTED);
  EXPECT_EQ(object, reinterpret_cast<void*>(0x1));  // untouched
  const auto asked = prompts->Asked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].text, "QuorinLoaderUtil::Incompatible dll version loaded.");
  EXPECT_EQ(asked[1].text, "QuorinLoaderUtil::Incompatible Unicode build.");
  EXPECT_EQ(asked[0].caption, "QuorinLoaderUtil Error");
  EXPECT_EQ(asked[0].type, MB_OK | MB_ICONERROR);

  EXPECT_EQ(loader::CreateLoaderObject(kLoaderObjectType, nullptr, kLoaderBuildCode), E_POINTER);
  // No object has type 3. The build code is right, so the call gets past the checks and the
  // pointer is cleared.
  EXPECT_EQ(loader::CreateLoaderObject(3, &object, kLoaderBuildCode), E_OUTOFMEMORY);
  EXPECT_EQ(object, nullptr);
  for (int type : {kLoaderObjectType, kLoader2ObjectType, kSerialPortObjectType}) {
    ASSERT_EQ(loader::CreateLoaderObject(type, &object, kLoaderBuildCode), S_OK) << type;
    static_cast<IUtilObjBase*>(static_cast<IQuorinLoader*>(object))->Release();
  }
}

TEST(LoaderObjectsTest, SerialPortObjectOpensByNumberAndClosesOnce) {
  sim::PtySimulator simulator;
  platform::HKEY ports = nullptr;
  ASSERT_EQ(platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, "Software\\Lumaric\\SerialPorts",
                                     0, platform::KEY_ALL_ACCESS, &ports),
            ERROR_SUCCESS);
  const std::string device = simulator.DevicePath();
  // Maps port number 77 to the simulator's device, which Open looks up. The size includes the
  // terminating zero, as REG_SZ data does.
  platform::RegSetValueEx(ports, "COM77", platform::REG_SZ, device.c_str(),
                          static_cast<DWORD>(device.size() + 1));
  platform::RegCloseKey(ports);

  void* object = nullptr;
  ASSERT_EQ(loader::CreateLoaderObject(kSerialPortObjectType, &object, kLoaderBuildCode), S_OK);
  auto* port = static_cast<ISerialPort*>(object);
  EXPECT_EQ(port->Close(), 1);  // never opened
  ASSERT_EQ(port->Open(77, 38400), S_OK);
  void* handle = nullptr;
  ASSERT_EQ(port->GetHandle(&handle), S_OK);
  // The handle is the address of the port object itself, so it can be asked for its rate directly.
  EXPECT_EQ(static_cast<platform::SerialPort*>(handle)->BaudRate(), 38400u);
  EXPECT_EQ(port->GetHandle(nullptr), E_POINTER);
  EXPECT_EQ(port->Close(), 0);
  EXPECT_EQ(port->Close(), 1);
  port->GetHandle(&handle);
  // After Close the object gives the invalid value, not its earlier address.
  EXPECT_EQ(handle, reinterpret_cast<void*>(std::intptr_t{-1}));
  port->Release();
}

TEST(PacketLinkTest, BodyLimitsAndSequenceWrap) {
  sim::PtySimulator simulator;
  platform::SerialPort port;
  ASSERT_EQ(port.Open(simulator.DevicePath()), ERROR_SUCCESS);
  platform::COMMTIMEOUTS timeouts;
  // With the other timeouts at zero this makes a read return whatever is there. Otherwise the 257
  // unanswered requests below would each have to wait.
  timeouts.ReadIntervalTimeout = platform::MAXDWORD;  // reads return at once
  port.SetTimeouts(timeouts);
  loader::PacketLink link;
  link.SetPort(&port);
  // A result of 0 means failure, and a body of 249 bytes is refused in both directions.
  EXPECT_EQ(link.SendPacket(std::vector<std::uint8_t>(249, 0)), 0u);  // too long, nothing sent
  std::uint8_t buffer[4];
  EXPECT_EQ(link.ReceivePacket(buffer, 249), 0u);
  // The count starts afresh here, so the refused calls above cannot affect it.
  link.ResetSequence();
  // No target answers: each request fails, but the counter goes on and wraps.
  for (int i = 0; i < 257; ++i) link.SendPacket(std::vector<std::uint8_t>{0, 1});
  // Numbers run from 0 to 255: the 256th request carries 255 and the 257th carries 0 again.
  EXPECT_EQ(link.LastRequestSequence(), 0);
}

}  // namespace
