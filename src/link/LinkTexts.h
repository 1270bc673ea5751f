#pragma once

#include <QByteArray>
#include <QString>

// The texts the link shows on the command status line, the connection
// status line and in its warning, exactly as the device's users know them.
namespace LinkText {

inline constexpr char ResponseOk[] = "Responsion..................[ Ok ]";
inline constexpr char ResponseError[] = "Responsion.........[ Error ]";

inline constexpr char Connecting[] = "Connecting...";
inline constexpr char PortInitFailed[] = "Serial Port initialization Failed...";
inline constexpr char ConnectionSuccessful[] = "Connection Successful...";
inline constexpr char ConnectionFailed[] = "Connection Failed...";
inline constexpr char Downloading[] = "Downloading Program...";
inline constexpr char DownloadOver[] = "Downloading Program Over";
inline constexpr char DownloadRetrying[] = "Downloading Program Failuse,Retring...";
inline constexpr char DownloadFailed[] = "Downloading Program Failed,Please Check Hardware...";
inline constexpr char Uploading[] = "Uploading Program...";
inline constexpr char UploadOk[] = "Uploaded Program ok...";
inline constexpr char UploadRetrying[] = "Uploading Program Failed,Retring...";
inline constexpr char UploadFailed[] = "Uploading Program Failed";
inline constexpr char CheckHardware[] = "Please Check Hardware...";

inline constexpr char Disconnecting[] = "Disconnecting...!";
inline constexpr char DisconnectSuccessful[] = "Disconnectted Successful...!";
inline constexpr char DisconnectFails[] = "Disconnect Fails...!";
inline constexpr char DisconnectIgnored[] = "Disconnected Ignor";

// Shown once when the device vanishes from under an open port.
inline constexpr char PortLost[] = "Serial Port Lost...";

inline constexpr char DataErrorTitle[] = "Warnning";
inline constexpr char DataErrorText[] = "Error existed in Program data!";

inline constexpr char SuffixConnected[] = "------Connected";
inline constexpr char SuffixNotConnected[] = "------No Connected";

// Entry text of a usable port in the port list ("COM 3 ....Useable"), and
// the eighteen spaces of an unusable one.
QString portEntryText(int index, bool usable);

} // namespace LinkText

// The connection status line:
// " Device ID: " id, seven spaces, "Program ID: " program, seven spaces,
// "Serial Port: " and " %d" of the port entry number (portIndex + 1), then
// "------Connected" or "------No Connected". `program` is "00" while
// connecting, else the program number text of the image ("XX" above 50).
QString connectionStatusLine(const QByteArray &deviceId, const QString &program, int portIndex, bool connected);
// The line before the first connection:
// " Device ID: 00       Program ID: 00       Serial Port: 1------No Connected".
QString initialConnectionStatusLine();
