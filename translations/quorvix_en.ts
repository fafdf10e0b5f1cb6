<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AboutDialog</name>
    <message>
        <source>多平台通讯调试工具 · </source>
        <translation>Multi-platform communication debug tool · </translation>
    </message>
    <message>
        <source>Quorvix 是面向 Windows 与 Android 的串口 / 网络 / BLE 调试工具，目标形态为免安装的单文件 exe，配置保存在同目录的便携 config.xml 中。</source>
        <translation>Quorvix is a serial / network / BLE debugging tool for Windows and Android. It is meant to run as a single executable without installation, keeping its settings in a portable config.xml beside it.</translation>
    </message>
    <message>
        <source>Quorvix 开发组</source>
        <translation>The Quorvix team</translation>
    </message>
    <message>
        <source>© 2026 Quorvix 开发组 保留所有权利</source>
        <translation>© 2026 The Quorvix team. All rights reserved.</translation>
    </message>
    <message>
        <source>主目标 · 单文件 exe</source>
        <translation>Main target · single .exe</translation>
    </message>
    <message>
        <source>OTG + root 串口</source>
        <translation>OTG + root serial ports</translation>
    </message>
    <message>
        <source>xml 配置 · QXmlStreamReader/Writer</source>
        <translation>XML settings · QXmlStreamReader/Writer</translation>
    </message>
    <message>
        <source>Android USB 串口库（桌面版不使用）</source>
        <translation>Android USB serial library (not used on the desktop)</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>依赖 Qt 6 与 libserialport，均为 LGPL-3.0 许可</source>
        <translation>Built on Qt 6 and libserialport, both under LGPL-3.0</translation>
    </message>
    <message>
        <source>开发者</source>
        <translation>Developer</translation>
    </message>
    <message>
        <source>技术栈</source>
        <translation>Technology</translation>
    </message>
    <message>
        <source>目标平台</source>
        <translation>Platforms</translation>
    </message>
    <message>
        <source>配置文件</source>
        <translation>Settings file</translation>
    </message>
</context>
<context>
    <name>AdTable</name>
    <message>
        <source>这一段没有 AD 数据</source>
        <translation>This packet holds no AD structures</translation>
    </message>
    <message>
        <source>长度</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>AD 类型</source>
        <translation>AD type</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
</context>
<context>
    <name>AdvDialog</name>
    <message>
        <source>广播数据 · </source>
        <translation>Advertising data · </translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>广播名称</source>
        <translation>Advertised name</translation>
    </message>
    <message>
        <source>可连接</source>
        <translation>Connectable</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>当前平台没有返回原始广播字节，只有解析后的字段：</source>
        <translation>This platform gives no raw advertising bytes, only the decoded fields:</translation>
    </message>
    <message>
        <source>广播包</source>
        <translation>Advertising packet</translation>
    </message>
    <message>
        <source>扫描响应</source>
        <translation>Scan response</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>广播数据已复制</source>
        <translation>Advertising data copied</translation>
    </message>
</context>
<context>
    <name>AdvReport</name>
    <message>
        <source>无标志位</source>
        <translation>No flags</translation>
    </message>
    <message>
        <source>广播数据 · </source>
        <translation>Advertising data · </translation>
    </message>
    <message>
        <source>地址: </source>
        <translation>Address: </translation>
    </message>
    <message>
        <source>可连接: </source>
        <translation>Connectable: </translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>广播包</source>
        <translation>Advertising packet</translation>
    </message>
    <message>
        <source>扫描响应</source>
        <translation>Scan response</translation>
    </message>
</context>
<context>
    <name>AppDialog</name>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>AppState</name>
    <message>
        <source>就绪 · 选择端口后点击「打开端口」，或切到 BLE / 网络通道</source>
        <translation>Ready · choose a port and click &quot;Open port&quot;, or switch to BLE or a network channel</translation>
    </message>
    <message>
        <source>日志文件写入失败：</source>
        <translation>Could not write the log file: </translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>（未命名）</source>
        <translation>(unnamed)</translation>
    </message>
    <message>
        <source>BLE 扫描失败：</source>
        <translation>BLE scan failed: </translation>
    </message>
    <message>
        <source>BLE 开始扫描…</source>
        <translation>BLE scan started…</translation>
    </message>
    <message>
        <source>BLE 扫描结束，共 </source>
        <translation>BLE scan finished: </translation>
    </message>
    <message>
        <source> 个设备（带扫描响应 </source>
        <translation> devices (</translation>
    </message>
    <message>
        <source> 个）</source>
        <translation> with scan response)</translation>
    </message>
    <message>
        <source>该设备没有可订阅的通知特征，只能发送</source>
        <translation>This device has no characteristic to subscribe to; it can only be sent to</translation>
    </message>
    <message>
        <source>已连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>BLE 已连接 </source>
        <translation>BLE connected to </translation>
    </message>
    <message>
        <source>（</source>
        <translation> (</translation>
    </message>
    <message>
        <source>），服务 </source>
        <translation>), </translation>
    </message>
    <message>
        <source> 个</source>
        <translation> services</translation>
    </message>
    <message>
        <source>连接失败</source>
        <translation>Connection failed</translation>
    </message>
    <message>
        <source>BLE 连接失败：</source>
        <translation>BLE connection failed: </translation>
    </message>
    <message>
        <source>连接已断开</source>
        <translation>Connection lost</translation>
    </message>
    <message>
        <source>BLE 连接已断开 </source>
        <translation>BLE connection lost: </translation>
    </message>
    <message>
        <source>BLE 已断开 </source>
        <translation>BLE disconnected: </translation>
    </message>
    <message>
        <source>发送通道锁定：</source>
        <translation>Send characteristic locked: </translation>
    </message>
    <message>
        <source>已取消发送通道锁定</source>
        <translation>Send characteristic unlocked</translation>
    </message>
    <message>
        <source>接收通道锁定：</source>
        <translation>Receive characteristic locked: </translation>
    </message>
    <message>
        <source>已取消接收通道锁定</source>
        <translation>Receive characteristic unlocked</translation>
    </message>
    <message>
        <source>配置保存失败：</source>
        <translation>Could not save the settings: </translation>
    </message>
    <message>
        <source>配置已恢复默认</source>
        <translation>Settings restored to defaults</translation>
    </message>
    <message>
        <source>%1 / %2 字节</source>
        <translation>%1 / %2 bytes</translation>
    </message>
    <message>
        <source>通道未打开</source>
        <translation>The channel is not open</translation>
    </message>
    <message>
        <source>未连接，无法发送</source>
        <translation>Not connected; nothing was sent</translation>
    </message>
    <message>
        <source>发送失败：</source>
        <translation>Send failed: </translation>
    </message>
    <message>
        <source>已发送文件 %1 · %2 字节</source>
        <translation>Sent file %1 · %2 bytes</translation>
    </message>
    <message>
        <source>已取消发送文件 %1 · 已发送 %2</source>
        <translation>Cancelled sending file %1 · %2 sent</translation>
    </message>
    <message>
        <source>发送失败：%1 · 文件 %2 已发送 %3</source>
        <translation>Send failed: %1 · file %2, %3 sent</translation>
    </message>
    <message>
        <source>请先扫描并选择 BLE 设备</source>
        <translation>Scan for and choose a BLE device first</translation>
    </message>
    <message>
        <source>打开中…</source>
        <translation>Opening…</translation>
    </message>
    <message>
        <source>已打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>已打开 </source>
        <translation>Opened </translation>
    </message>
    <message>
        <source>打开失败</source>
        <translation>Open failed</translation>
    </message>
    <message>
        <source>打开失败：</source>
        <translation>Open failed: </translation>
    </message>
    <message>
        <source>未选择端口</source>
        <translation>No port chosen</translation>
    </message>
    <message>
        <source>BLE 请使用连接设备</source>
        <translation>For BLE, connect to a device</translation>
    </message>
    <message>
        <source> 通道在此版本中不可用</source>
        <translation> channel is not available in this version</translation>
    </message>
    <message>
        <source>连接异常</source>
        <translation>Connection error</translation>
    </message>
    <message>
        <source> 连接异常</source>
        <translation> connection error</translation>
    </message>
    <message>
        <source> 已断开</source>
        <translation> disconnected</translation>
    </message>
    <message>
        <source>已关闭 </source>
        <translation>Closed </translation>
    </message>
    <message>
        <source>未连接 BLE 设备</source>
        <translation>No BLE device connected</translation>
    </message>
    <message>
        <source>本地 :</source>
        <translation>Local :</translation>
    </message>
    <message>
        <source>公网 IP 获取失败（无外网或被拦截）</source>
        <translation>Could not get the public IP (no internet access, or blocked)</translation>
    </message>
    <message>
        <source>端口扫描失败：</source>
        <translation>Port scan failed: </translation>
    </message>
    <message>
        <source>端口扫描：共 %1 个（系统 %2 / USB %3 / root %4）</source>
        <translation>Port scan: %1 found (system %2 / USB %3 / root %4)</translation>
    </message>
    <message>
        <source>配置文件读取失败：</source>
        <translation>Could not read the settings file: </translation>
    </message>
    <message>
        <source>；其余设置为默认值</source>
        <translation>; the other settings are at their defaults</translation>
    </message>
    <message>
        <source>BLE 自动重连成功：第 %1 次尝试</source>
        <translation>BLE reconnected on attempt %1</translation>
    </message>
    <message>
        <source>BLE 自动重连失败：</source>
        <translation>BLE reconnect failed: </translation>
    </message>
    <message>
        <source>，继续重试</source>
        <translation>; retrying</translation>
    </message>
    <message>
        <source>BLE 自动重连已停止：</source>
        <translation>BLE reconnect stopped: </translation>
    </message>
    <message>
        <source> 次尝试均失败</source>
        <translation> attempts failed</translation>
    </message>
    <message>
        <source>配置保存失败：无法保留读取失败的配置文件 %1：%2</source>
        <translation>Settings not saved: could not keep the unreadable settings file %1: %2</translation>
    </message>
    <message>
        <source>配置文件读取失败（%1），原文件已保留为 %2</source>
        <translation>The settings file could not be read (%1); the original is kept as %2</translation>
    </message>
    <message>
        <source>循环发送「%1」已停止：通道未连接</source>
        <translation>Repeat of &quot;%1&quot; stopped: the channel is not connected</translation>
    </message>
    <message>
        <source>没有可发送的内容</source>
        <translation>Nothing to send</translation>
    </message>
    <message>
        <source>循环发送「%1」连续 %2 次失败，已停止：%3</source>
        <translation>Repeat of &quot;%1&quot; stopped after %2 failed sends in a row: %3</translation>
    </message>
    <message>
        <source>已重新连接 </source>
        <translation>Reconnected </translation>
    </message>
    <message>
        <source>已重新打开 </source>
        <translation>Reopened </translation>
    </message>
    <message>
        <source>等待重新连接…</source>
        <translation>Waiting to reconnect…</translation>
    </message>
    <message numerus="yes">
        <source>%n 个客户端</source>
        <translation>
            <numerusform>%n client</numerusform>
            <numerusform>%n clients</numerusform>
        </translation>
    </message>
    <message>
        <source>无应答：%1 ms 内未收到回复</source>
        <translation>No reply: nothing received within %1 ms</translation>
    </message>
</context>
<context>
    <name>AppWindow</name>
    <message>
        <source>Quorvix - 多平台通讯调试工具</source>
        <translation>Quorvix - Multi-platform Communication Debug Tool</translation>
    </message>
</context>
<context>
    <name>AutoReplyDialog</name>
    <message>
        <source>自动应答规则</source>
        <translation>Auto reply rules</translation>
    </message>
    <message>
        <source>还没有规则，点右上角「新增」。</source>
        <translation>No rules yet. Click &quot;Add&quot; at the top right.</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>编辑应答规则</source>
        <translation>Edit reply rule</translation>
    </message>
    <message>
        <source>新增应答规则</source>
        <translation>New reply rule</translation>
    </message>
    <message>
        <source>收到什么内容时触发</source>
        <translation>Received data that triggers the reply</translation>
    </message>
    <message>
        <source>自动发送的内容</source>
        <translation>Data sent in reply</translation>
    </message>
    <message>
        <source>匹配 HEX</source>
        <translation>Match as HEX</translation>
    </message>
    <message>
        <source>回复 HEX</source>
        <translation>Reply as HEX</translation>
    </message>
    <message>
        <source>匹配</source>
        <translation>Match</translation>
    </message>
    <message>
        <source>回复</source>
        <translation>Reply</translation>
    </message>
    <message>
        <source>按顺序匹配，第一条命中的规则应答</source>
        <translation>Rules are tried in order; the first that matches answers</translation>
    </message>
    <message>
        <source>命中 %1</source>
        <translation>Hits %1</translation>
    </message>
    <message>
        <source>延迟 %1ms</source>
        <translation>Delay %1ms</translation>
    </message>
    <message>
        <source>方式</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>延迟</source>
        <translation>Delay</translation>
    </message>
    <message>
        <source>提示：包含匹配适合 AT 命令这类不定长报文。</source>
        <translation>Tip: &quot;contains&quot; suits messages of varying length, such as AT commands.</translation>
    </message>
    <message>
        <source>正则的分组可在回复中以 \1..\9 引用；HEX 匹配中 ?? 代表任意一个字节。</source>
        <translation>Regex groups go in the reply as \1..\9; in HEX, ?? is any byte.</translation>
    </message>
</context>
<context>
    <name>BleLink</name>
    <message>
        <source>设备已断开连接</source>
        <translation>The device disconnected</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>connect</translation>
    </message>
    <message>
        <source>读取服务</source>
        <translation>service discovery</translation>
    </message>
    <message>
        <source>设备在建立连接的过程中断开</source>
        <translation>The device dropped while the connection was being set up</translation>
    </message>
    <message>
        <source>开启通知</source>
        <translation>turning on notifications</translation>
    </message>
    <message>
        <source>连接已取消</source>
        <translation>The connection was cancelled</translation>
    </message>
    <message>
        <source>超时（</source>
        <translation> timed out (</translation>
    </message>
    <message>
        <source> 秒）</source>
        <translation> s)</translation>
    </message>
    <message>
        <source>BLE 未连接或未锁定发送通道</source>
        <translation>BLE is not connected or no send characteristic is locked</translation>
    </message>
    <message>
        <source>写入确认超时（</source>
        <translation>Write confirmation timed out (</translation>
    </message>
    <message>
        <source>，已断开连接以丢弃未完成的写入，正在重新连接</source>
        <translation>; disconnected to drop the unfinished writes, reconnecting</translation>
    </message>
</context>
<context>
    <name>BleTab</name>
    <message>
        <source>可连接</source>
        <translation>Connectable</translation>
    </message>
    <message>
        <source>名称前缀</source>
        <translation>Name prefix</translation>
    </message>
    <message>
        <source>服务 UUID</source>
        <translation>Service UUID</translation>
    </message>
    <message>
        <source>如 6E400001</source>
        <translation>e.g. 6E400001</translation>
    </message>
    <message>
        <source>厂商数据</source>
        <translation>Manufacturer data</translation>
    </message>
    <message>
        <source>如 4C 00 02 15</source>
        <translation>e.g. 4C 00 02 15</translation>
    </message>
    <message>
        <source>同一设备去重</source>
        <translation>One entry per device</translation>
    </message>
    <message>
        <source>点击「扫描设备」开始搜索</source>
        <translation>Click &quot;Scan&quot; to search for devices</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>发送通道</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>接收通道</source>
        <translation>Receive</translation>
    </message>
    <message>
        <source>连接设备后显示全部 service / characteristic 及属性。</source>
        <translation>Connect to a device to see all its services, characteristics and properties.</translation>
    </message>
    <message>
        <source>扫描</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>Android 12+ 需 BLUETOOTH_SCAN / BLUETOOTH_CONNECT 权限；≤11 需定位权限；Windows 需系统蓝牙已开启。</source>
        <translation>Android 12+ needs the BLUETOOTH_SCAN / BLUETOOTH_CONNECT permissions, Android 11 and older the location permission; on Windows, Bluetooth must be on.</translation>
    </message>
    <message>
        <source>清空列表</source>
        <translation>Clear list</translation>
    </message>
    <message>
        <source>设备列表</source>
        <translation>Devices</translation>
    </message>
    <message>
        <source>通道锁定</source>
        <translation>Characteristics</translation>
    </message>
    <message>
        <source>服务浏览器</source>
        <translation>Services</translation>
    </message>
    <message>
        <source>BLE 是字节流：一次 notify 不等于一帧，接收端按时间间隔断包显示。</source>
        <translation>BLE is a byte stream: one notification is not one frame; received data is split into frames by idle time.</translation>
    </message>
    <message>
        <source>吞吐量约 5~20 KB/s，大文件发送要限速。</source>
        <translation>Throughput is about 5–20 KB/s; send large files slowly.</translation>
    </message>
    <message>
        <source>只看可连接设备</source>
        <translation>Only connectable devices</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>断线自动重连</source>
        <translation>Reconnect when the link drops</translation>
    </message>
    <message>
        <source>写入方式</source>
        <translation>Write type</translation>
    </message>
    <message>
        <source>包间隔</source>
        <translation>Packet gap</translation>
    </message>
    <message>
        <source>无响应写需留间隔</source>
        <translation>needed for write without response</translation>
    </message>
    <message>
        <source>从下方服务浏览器里挑选特征：可写特征锁定为发送通道，可通知特征锁定为接收通道。</source>
        <translation>Pick characteristics in the service browser below: a writable one to send with, a notifying one to receive from.</translation>
    </message>
    <message>
        <source>扫描中…</source>
        <translation>Scanning…</translation>
    </message>
    <message>
        <source> 个设备</source>
        <translation> devices</translation>
    </message>
    <message>
        <source>停止扫描</source>
        <translation>Stop scan</translation>
    </message>
    <message>
        <source>扫描设备</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>连接中…</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <source>当前 </source>
        <translation>Current </translation>
    </message>
    <message>
        <source> 个服务</source>
        <translation> services</translation>
    </message>
</context>
<context>
    <name>BridgeDialog</name>
    <message>
        <source>桥接会话</source>
        <translation>Bridge sessions</translation>
    </message>
    <message>
        <source>一个会话收到的数据写到另一个会话的通道，两边的日志都会显示。一侧未打开或写不动时桥接暂停，每个方向最多排队 4 MiB，超出时丢弃最旧的数据。</source>
        <translation>What one session receives is written to the other session&apos;s channel, and both logs show it. While one side is closed or cannot keep up, the bridge pauses; each way holds at most 4 MiB and drops the oldest data beyond that.</translation>
    </message>
    <message>
        <source>双向</source>
        <translation>Both ways</translation>
    </message>
    <message>
        <source>仅 A → B</source>
        <translation>A → B only</translation>
    </message>
    <message>
        <source>仅 B → A</source>
        <translation>B → A only</translation>
    </message>
    <message>
        <source>开始桥接</source>
        <translation>Start bridge</translation>
    </message>
    <message>
        <source>运行中的桥接</source>
        <translation>Running bridges</translation>
    </message>
    <message>
        <source>%1 → %2  已转发 %3 · 排队 %4 · 丢弃 %5</source>
        <translation>%1 → %2  forwarded %3 · queued %4 · dropped %5</translation>
    </message>
    <message>
        <source>请选择两个不同的会话</source>
        <translation>Choose two different sessions</translation>
    </message>
    <message>
        <source>这两个会话已经桥接</source>
        <translation>These two sessions are already bridged</translation>
    </message>
    <message>
        <source>暂无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>CharTile</name>
    <message>
        <source>设为发送</source>
        <translation>Send with</translation>
    </message>
    <message>
        <source>设为接收</source>
        <translation>Receive from</translation>
    </message>
</context>
<context>
    <name>ClientList</name>
    <message>
        <source>断开该客户端</source>
        <translation>Disconnect this client</translation>
    </message>
    <message>
        <source>（已断开）</source>
        <translation> (disconnected)</translation>
    </message>
</context>
<context>
    <name>CloseExportDialog</name>
    <message>
        <source>关闭前等导出写完，还是取消导出？取消后目标文件保持原样。</source>
        <translation>Wait for the export to be written before closing, or cancel it? A cancelled export leaves the file as it was.</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>取消导出并关闭</source>
        <translation>Cancel export and close</translation>
    </message>
    <message>
        <source>写完后关闭</source>
        <translation>Close when written</translation>
    </message>
    <message>
        <source>导出尚未完成</source>
        <translation>Export still running</translation>
    </message>
</context>
<context>
    <name>CloseSessionDialog</name>
    <message>
        <source>会话「%1」的通道仍打开。关闭会话会先关闭通道，并丢弃它的日志。</source>
        <translation>The channel of session &quot;%1&quot; is still open. Closing the session closes its channel first and discards its log.</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>关闭会话</source>
        <translation>Close session</translation>
    </message>
    <message>
        <source>关闭会话？</source>
        <translation>Close the session?</translation>
    </message>
</context>
<context>
    <name>ConfigBar</name>
    <message>
        <source>收到清除</source>
        <translation>Clear on receive</translation>
    </message>
    <message>
        <source>每收到新数据前先清空显示</source>
        <translation>Clear the view before each new piece of data</translation>
    </message>
    <message>
        <source>HEX 显示</source>
        <translation>HEX view</translation>
    </message>
    <message>
        <source>以十六进制显示接收内容</source>
        <translation>Show received data in hexadecimal</translation>
    </message>
    <message>
        <source>混合</source>
        <translation>Mixed</translation>
    </message>
    <message>
        <source>HEX + ASCII 混合视图</source>
        <translation>HEX and ASCII side by side</translation>
    </message>
    <message>
        <source>时间戳</source>
        <translation>Timestamps</translation>
    </message>
    <message>
        <source>延迟清除</source>
        <translation>Clear after idle</translation>
    </message>
    <message>
        <source>静默超过设定间隔后，下一条数据到达时先清空再显示</source>
        <translation>After a quiet spell longer than the interval, clear the view when the next data arrives</translation>
    </message>
    <message>
        <source>高低互换</source>
        <translation>Swap bytes</translation>
    </message>
    <message>
        <source>校验值按低字节在前解析</source>
        <translation>Read the checksum low byte first</translation>
    </message>
    <message>
        <source>判断标识</source>
        <translation>End marker</translation>
    </message>
    <message>
        <source>波形</source>
        <translation>Plot</translation>
    </message>
    <message>
        <source>把收到的每行数字画成曲线</source>
        <translation>Plot the numbers in each received line</translation>
    </message>
    <message>
        <source>文本与混合视图、导出、日志文件及文本发送使用的字符编码</source>
        <translation>Character encoding of the text and mixed views, exports, log files and text sends</translation>
    </message>
    <message>
        <source>编码</source>
        <translation>Encoding</translation>
    </message>
    <message>
        <source>分帧、帧定义与应答超时</source>
        <translation>Framing, frame definition and reply time-out</translation>
    </message>
    <message>
        <source>收到的字节如何分成帧：空闲间隔、按行、帧定义或 Modbus</source>
        <translation>How received bytes are cut into frames: idle gap, lines, a frame definition or Modbus</translation>
    </message>
</context>
<context>
    <name>ConnectBar</name>
    <message>
        <source>连接中…</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <source>断开连接</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>连接 BLE</source>
        <translation>Connect BLE</translation>
    </message>
    <message>
        <source>关闭端口</source>
        <translation>Close port</translation>
    </message>
    <message>
        <source>打开端口</source>
        <translation>Open port</translation>
    </message>
</context>
<context>
    <name>CrcDialog</name>
    <message>
        <source>高低互换</source>
        <translation>Swap bytes</translation>
    </message>
    <message>
        <source>十六进制，如 AA 55 01 02</source>
        <translation>Hexadecimal, e.g. AA 55 01 02</translation>
    </message>
    <message>
        <source>计算值</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>校验计算器</source>
        <translation>Checksum calculator</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>算法</source>
        <translation>Algorithm</translation>
    </message>
    <message>
        <source>低字节在前</source>
        <translation>Low byte first</translation>
    </message>
    <message>
        <source>高字节在前</source>
        <translation>High byte first</translation>
    </message>
    <message>
        <source> 字节</source>
        <translation> bytes</translation>
    </message>
    <message>
        <source>校验值已复制</source>
        <translation>Checksum copied</translation>
    </message>
</context>
<context>
    <name>CrcPreview</name>
    <message>
        <source>点击打开校验计算器</source>
        <translation>Click to open the checksum calculator</translation>
    </message>
</context>
<context>
    <name>CrcTag</name>
    <message>
        <source>帧尾✓</source>
        <translation>End ✓</translation>
    </message>
    <message>
        <source>帧尾✗</source>
        <translation>End ✗</translation>
    </message>
</context>
<context>
    <name>DeviceTile</name>
    <message>
        <source>已连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>查看广播数据</source>
        <translation>Show advertising data</translation>
    </message>
</context>
<context>
    <name>EditForm</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Enums</name>
    <message>
        <source>串口</source>
        <translation>Serial</translation>
    </message>
    <message>
        <source>TCP 客户端</source>
        <translation>TCP client</translation>
    </message>
    <message>
        <source>TCP 服务端</source>
        <translation>TCP server</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>不追加校验</source>
        <translation>No checksum appended</translation>
    </message>
    <message>
        <source>所有字节求和取低 8 位</source>
        <translation>Sum of all bytes, low 8 bits</translation>
    </message>
    <message>
        <source>所有字节异或</source>
        <translation>XOR of all bytes</translation>
    </message>
    <message>
        <source>多项式 0x07，初值 0x00</source>
        <translation>Polynomial 0x07, initial value 0x00</translation>
    </message>
    <message>
        <source>多项式 0xA001，初值 0xFFFF</source>
        <translation>Polynomial 0xA001, initial value 0xFFFF</translation>
    </message>
    <message>
        <source>多项式 0x1021，初值 0xFFFF</source>
        <translation>Polynomial 0x1021, initial value 0xFFFF</translation>
    </message>
    <message>
        <source>标准 CRC-32/ISO-HDLC</source>
        <translation>Standard CRC-32/ISO-HDLC</translation>
    </message>
    <message>
        <source>追加到末尾</source>
        <translation>Append</translation>
    </message>
    <message>
        <source>插入到指定偏移</source>
        <translation>At offset</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>自动（按特征属性）</source>
        <translation>Automatic (by characteristic)</translation>
    </message>
    <message>
        <source>有响应 Write</source>
        <translation>Write with response</translation>
    </message>
    <message>
        <source>无响应 Write No Rsp</source>
        <translation>Write without response</translation>
    </message>
    <message>
        <source>可读</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>可写（有响应）</source>
        <translation>Write (with response)</translation>
    </message>
    <message>
        <source>可写（无响应）</source>
        <translation>Write (without response)</translation>
    </message>
    <message>
        <source>通知</source>
        <translation>Notify</translation>
    </message>
    <message>
        <source>指示</source>
        <translation>Indicate</translation>
    </message>
    <message>
        <source>系统</source>
        <translation>System</translation>
    </message>
    <message>
        <source>等于</source>
        <translation>Equals</translation>
    </message>
    <message>
        <source>包含</source>
        <translation>Contains</translation>
    </message>
    <message>
        <source>开头是</source>
        <translation>Starts with</translation>
    </message>
    <message>
        <source>正则</source>
        <translation>Regex</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>Wait</translation>
    </message>
    <message>
        <source>期望</source>
        <translation>Expect</translation>
    </message>
    <message>
        <source>重复</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>设变量</source>
        <translation>Set counter</translation>
    </message>
    <message>
        <source>加变量</source>
        <translation>Add to counter</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>跳转</source>
        <translation>Jump</translation>
    </message>
    <message>
        <source>空闲间隔</source>
        <translation>Idle gap</translation>
    </message>
    <message>
        <source>按行</source>
        <translation>Lines</translation>
    </message>
    <message>
        <source>帧定义</source>
        <translation>Frame definition</translation>
    </message>
    <message>
        <source>固定长度</source>
        <translation>Fixed size</translation>
    </message>
    <message>
        <source>长度字段</source>
        <translation>Length field</translation>
    </message>
    <message>
        <source>结束标记</source>
        <translation>End marker</translation>
    </message>
    <message>
        <source>字段之后的字节</source>
        <translation>bytes after it</translation>
    </message>
    <message>
        <source>整帧</source>
        <translation>whole frame</translation>
    </message>
    <message>
        <source>小端</source>
        <translation>LE</translation>
    </message>
    <message>
        <source>大端</source>
        <translation>BE</translation>
    </message>
</context>
<context>
    <name>ExchangeStrip</name>
    <message>
        <source>交互 %1 · 应答 %2</source>
        <translation>Exchanges %1 · replies %2</translation>
    </message>
    <message>
        <source>超时 %1</source>
        <translation>timeouts %1</translation>
    </message>
    <message>
        <source>最小 %1 · 中位 %2 · P99 %3 · 最大 %4 ms</source>
        <translation>min %1 · median %2 · p99 %3 · max %4 ms</translation>
    </message>
</context>
<context>
    <name>ExportSteps</name>
    <message>
        <source>文本 (*.txt);;</source>
        <translation>Text (*.txt);;</translation>
    </message>
    <message>
        <source>已取消导出，</source>
        <translation>Export cancelled, </translation>
    </message>
    <message>
        <source> 未改动</source>
        <translation> left unchanged</translation>
    </message>
    <message>
        <source>导出失败：</source>
        <translation>Export failed: </translation>
    </message>
    <message numerus="yes">
        <source>已导出 %n 行到 %1</source>
        <translation>
            <numerusform>Exported %n line to %1</numerusform>
            <numerusform>Exported %n lines to %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FieldTable</name>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>字节序</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>位</source>
        <translation>Bits</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>偏移</source>
        <translation>Bias</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>添加字段</source>
        <translation>Add field</translation>
    </message>
    <message>
        <source>删除字段</source>
        <translation>Delete field</translation>
    </message>
    <message>
        <source>整数的一部分：起始位:位数（0 为最低位），留空取整个值</source>
        <translation>Part of an integer: first bit:count (0 is the lowest bit); empty takes the whole value</translation>
    </message>
    <message>
        <source>第 %1 个字段的「%2」不是数字</source>
        <translation>Field %1: “%2” is not a number</translation>
    </message>
    <message>
        <source>第 %1 个字段的「位」应写作 起始位:位数，如 0:4</source>
        <translation>Field %1: write bits as first:count, e.g. 0:4</translation>
    </message>
</context>
<context>
    <name>FileSender</name>
    <message>
        <source>已有文件正在发送</source>
        <translation>A file is already being sent</translation>
    </message>
    <message>
        <source>通道已关闭</source>
        <translation>The channel was closed</translation>
    </message>
</context>
<context>
    <name>Footer</name>
    <message>
        <source>清空接收区</source>
        <translation>Clear received data</translation>
    </message>
    <message>
        <source>注入一帧演示数据</source>
        <translation>Insert a demo frame</translation>
    </message>
    <message>
        <source>导出 txt / csv</source>
        <translation>Export txt / csv</translation>
    </message>
    <message>
        <source>帧尾 </source>
        <translation>Frame end </translation>
    </message>
    <message>
        <source>自动滚动：开</source>
        <translation>Auto scroll: on</translation>
    </message>
    <message>
        <source>自动滚动：关</source>
        <translation>Auto scroll: off</translation>
    </message>
    <message>
        <source>恢复刷新</source>
        <translation>Resume display</translation>
    </message>
    <message>
        <source>暂停刷新</source>
        <translation>Pause display</translation>
    </message>
    <message numerus="yes">
        <source>%n 行 / 上限 %1</source>
        <translation>
            <numerusform>%n line / limit %1</numerusform>
            <numerusform>%n lines / limit %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 帧</source>
        <translation>
            <numerusform>%n frame</numerusform>
            <numerusform>%n frames</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FrameDefinition</name>
    <message>
        <source>校验范围超出帧</source>
        <translation>The checksum range lies outside the frame</translation>
    </message>
    <message>
        <source>校验值的位置超出帧</source>
        <translation>The checksum&apos;s position lies outside the frame</translation>
    </message>
    <message>
        <source>校验值落在它所校验的字节之中</source>
        <translation>The checksum lies inside the bytes it covers</translation>
    </message>
    <message>
        <source>每个字段都要有名称</source>
        <translation>Every field needs a name</translation>
    </message>
    <message>
        <source>字段「%1」是浮点数，不能只取其中几位</source>
        <translation>Field “%1” is a floating-point number: bits cannot be taken from it</translation>
    </message>
    <message>
        <source>字段「%1」所取的位超出 %2</source>
        <translation>Field “%1” takes bits beyond its %2</translation>
    </message>
    <message>
        <source>字段「%1」超出帧</source>
        <translation>Field “%1” lies outside the frame</translation>
    </message>
    <message>
        <source>帧头最多 %1 个字节</source>
        <translation>The header has at most %1 bytes</translation>
    </message>
    <message>
        <source>固定长度须在 1 到 %1 字节之间</source>
        <translation>The fixed size must be 1 to %1 bytes</translation>
    </message>
    <message>
        <source>帧头比固定长度还长</source>
        <translation>The header is longer than the fixed size</translation>
    </message>
    <message>
        <source>长度字段须为 1、2 或 4 个字节</source>
        <translation>The length field must have 1, 2 or 4 bytes</translation>
    </message>
    <message>
        <source>长度字段超出帧</source>
        <translation>The length field lies outside the frame</translation>
    </message>
    <message>
        <source>结束标记须为 1 到 %1 个字节</source>
        <translation>The end marker must have 1 to %1 bytes</translation>
    </message>
    <message>
        <source>字段名「%1」重复</source>
        <translation>The field name “%1” is used twice</translation>
    </message>
</context>
<context>
    <name>FrameMatch</name>
    <message>
        <source>正则表达式有误（第 %1 个字符）：%2</source>
        <translation>Invalid regular expression (at character %1): %2</translation>
    </message>
</context>
<context>
    <name>FramingDialog</name>
    <message>
        <source>十六进制，如 AA 55；可留空</source>
        <translation>Hex, e.g. AA 55; may be empty</translation>
    </message>
    <message>
        <source>%1 字节</source>
        <translation>%1 B</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>计</source>
        <translation>counts</translation>
    </message>
    <message>
        <source>修正</source>
        <translation>adjust</translation>
    </message>
    <message>
        <source>从</source>
        <translation>from</translation>
    </message>
    <message>
        <source>到</source>
        <translation>to</translation>
    </message>
    <message>
        <source>位于</source>
        <translation>at</translation>
    </message>
    <message>
        <source>校验覆盖的第一个和最后一个字节，负数从帧尾数起（-1 为最后一个字节）</source>
        <translation>The first and last byte the checksum covers; negative counts from the end (-1 is the last byte)</translation>
    </message>
    <message>
        <source>校验值所在位置，负数从帧尾数起</source>
        <translation>Where the checksum sits; negative counts from the end</translation>
    </message>
    <message>
        <source>字节数</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>长度字段</source>
        <translation>Length field</translation>
    </message>
    <message>
        <source>结束标记</source>
        <translation>End marker</translation>
    </message>
    <message>
        <source>帧定义</source>
        <translation>Frame definition</translation>
    </message>
    <message>
        <source>帧头</source>
        <translation>Header</translation>
    </message>
    <message>
        <source>帧长</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>Checksum</translation>
    </message>
    <message>
        <source>字段</source>
        <translation>Fields</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>接收分帧</source>
        <translation>Receive framing</translation>
    </message>
    <message>
        <source>分帧</source>
        <translation>Framing</translation>
    </message>
    <message>
        <source>空闲间隔</source>
        <translation>Idle gap</translation>
    </message>
    <message>
        <source>应答超时</source>
        <translation>Reply time-out</translation>
    </message>
    <message>
        <source>ms（0 为不计时）</source>
        <translation>ms (0: no time-out)</translation>
    </message>
    <message>
        <source>帧头不是十六进制字节</source>
        <translation>The header is not hex bytes</translation>
    </message>
    <message>
        <source>「%1」不是整数</source>
        <translation>“%1” is not a whole number</translation>
    </message>
    <message>
        <source>结束标记不是十六进制字节</source>
        <translation>The end marker is not hex bytes</translation>
    </message>
</context>
<context>
    <name>GattCatalog</name>
    <message>
        <source>HM-10 透传服务</source>
        <translation>HM-10 serial service</translation>
    </message>
    <message>
        <source>电池服务</source>
        <translation>Battery service</translation>
    </message>
    <message>
        <source>设备信息</source>
        <translation>Device information</translation>
    </message>
    <message>
        <source>通用访问</source>
        <translation>Generic access</translation>
    </message>
    <message>
        <source>通用属性</source>
        <translation>Generic attribute</translation>
    </message>
    <message>
        <source>UART RX（写）</source>
        <translation>UART RX (write)</translation>
    </message>
    <message>
        <source>UART TX（通知）</source>
        <translation>UART TX (notify)</translation>
    </message>
    <message>
        <source>透传通道</source>
        <translation>Serial data</translation>
    </message>
    <message>
        <source>电量</source>
        <translation>Battery level</translation>
    </message>
    <message>
        <source>厂商名称</source>
        <translation>Manufacturer name</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
</context>
<context>
    <name>Header</name>
    <message>
        <source>配置未保存</source>
        <translation>Unsaved settings</translation>
    </message>
    <message>
        <source> 配置</source>
        <translation> settings</translation>
    </message>
</context>
<context>
    <name>HeadlessRun</name>
    <message>
        <source>没有名为「%1」的序列</source>
        <translation>No sequence named &quot;%1&quot;</translation>
    </message>
    <message>
        <source>序列「%1」没有步骤</source>
        <translation>Sequence &quot;%1&quot; has no steps</translation>
    </message>
</context>
<context>
    <name>ListDialog</name>
    <message>
        <source>新增</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>LocalNetCard</name>
    <message>
        <source>本机 IP</source>
        <translation>Local IP</translation>
    </message>
    <message>
        <source>其它网卡</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>网关</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>公网 IP</source>
        <translation>Public IP</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>获取</source>
        <translation>Get</translation>
    </message>
    <message>
        <source>本机网络</source>
        <translation>This machine</translation>
    </message>
    <message>
        <source>未获取到</source>
        <translation>None found</translation>
    </message>
    <message>
        <source>获取中…</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>查询中…</source>
        <translation>Asking…</translation>
    </message>
    <message>
        <source>未获取</source>
        <translation>Not asked</translation>
    </message>
    <message>
        <source>更新</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>已复制 </source>
        <translation>Copied </translation>
    </message>
</context>
<context>
    <name>LockRow</name>
    <message>
        <source>取消锁定</source>
        <translation>Unlock</translation>
    </message>
    <message>
        <source>未锁定</source>
        <translation>Not locked</translation>
    </message>
</context>
<context>
    <name>LogExport</name>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
</context>
<context>
    <name>LogFileWriter</name>
    <message>
        <source>无法创建目录 </source>
        <translation>Could not create the folder </translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
</context>
<context>
    <name>LogText</name>
    <message>
        <source>已跳过</source>
        <translation>skipped</translation>
    </message>
    <message>
        <source>不完整</source>
        <translation>incomplete</translation>
    </message>
    <message>
        <source>超长</source>
        <translation>too long</translation>
    </message>
    <message>
        <source>应答 %1 ms</source>
        <translation>reply %1 ms</translation>
    </message>
</context>
<context>
    <name>LogView</name>
    <message>
        <source>等待数据…</source>
        <translation>Waiting for data…</translation>
    </message>
    <message>
        <source>打开通道后收到的数据会显示在这里</source>
        <translation>Data received after a channel opens shows here</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select all</translation>
    </message>
</context>
<context>
    <name>LoopStrip</name>
    <message>
        <source>循环发送「%1」，每 %2 ms</source>
        <translation>Repeating &quot;%1&quot; every %2 ms</translation>
    </message>
    <message>
        <source>停止循环</source>
        <translation>Stop repeating</translation>
    </message>
</context>
<context>
    <name>MergedWindow</name>
    <message>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>混合</source>
        <translation>Mixed</translation>
    </message>
    <message>
        <source>合并视图 - Quorvix</source>
        <translation>Merged view - Quorvix</translation>
    </message>
    <message>
        <source>会话</source>
        <translation>Sessions</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message numerus="yes">
        <source>%n 行</source>
        <translation>
            <numerusform>%n line</numerusform>
            <numerusform>%n lines</numerusform>
        </translation>
    </message>
    <message>
        <source>导出合并视图</source>
        <translation>Export the merged view</translation>
    </message>
    <message>
        <source>上一次导出尚未完成</source>
        <translation>The previous export has not finished yet</translation>
    </message>
</context>
<context>
    <name>Modbus</name>
    <message>
        <source>读线圈</source>
        <translation>Read coils</translation>
    </message>
    <message>
        <source>读离散输入</source>
        <translation>Read discrete inputs</translation>
    </message>
    <message>
        <source>读保持寄存器</source>
        <translation>Read holding registers</translation>
    </message>
    <message>
        <source>读输入寄存器</source>
        <translation>Read input registers</translation>
    </message>
    <message>
        <source>写单个线圈</source>
        <translation>Write single coil</translation>
    </message>
    <message>
        <source>写单个寄存器</source>
        <translation>Write single register</translation>
    </message>
    <message>
        <source>读异常状态</source>
        <translation>Read exception status</translation>
    </message>
    <message>
        <source>诊断</source>
        <translation>Diagnostics</translation>
    </message>
    <message>
        <source>读通信事件计数</source>
        <translation>Get comm event counter</translation>
    </message>
    <message>
        <source>读通信事件记录</source>
        <translation>Get comm event log</translation>
    </message>
    <message>
        <source>写多个线圈</source>
        <translation>Write multiple coils</translation>
    </message>
    <message>
        <source>写多个寄存器</source>
        <translation>Write multiple registers</translation>
    </message>
    <message>
        <source>报告从站标识</source>
        <translation>Report server ID</translation>
    </message>
    <message>
        <source>读文件记录</source>
        <translation>Read file record</translation>
    </message>
    <message>
        <source>写文件记录</source>
        <translation>Write file record</translation>
    </message>
    <message>
        <source>屏蔽写寄存器</source>
        <translation>Mask write register</translation>
    </message>
    <message>
        <source>读写多个寄存器</source>
        <translation>Read/write multiple registers</translation>
    </message>
    <message>
        <source>读 FIFO 队列</source>
        <translation>Read FIFO queue</translation>
    </message>
    <message>
        <source>封装接口</source>
        <translation>Encapsulated interface</translation>
    </message>
    <message>
        <source>功能码 %1</source>
        <translation>Function %1</translation>
    </message>
    <message>
        <source>非法功能</source>
        <translation>Illegal function</translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation>Illegal data address</translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation>Illegal data value</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>Server device failure</translation>
    </message>
    <message>
        <source>已确认，处理中</source>
        <translation>Acknowledge</translation>
    </message>
    <message>
        <source>从站设备忙</source>
        <translation>Server device busy</translation>
    </message>
    <message>
        <source>存储奇偶校验错误</source>
        <translation>Memory parity error</translation>
    </message>
    <message>
        <source>网关路径不可用</source>
        <translation>Gateway path unavailable</translation>
    </message>
    <message>
        <source>网关目标设备无响应</source>
        <translation>Gateway target failed to respond</translation>
    </message>
    <message>
        <source>未知异常</source>
        <translation>Unknown exception</translation>
    </message>
    <message>
        <source>事务 %1</source>
        <translation>transaction %1</translation>
    </message>
    <message>
        <source>请求</source>
        <translation>request</translation>
    </message>
    <message>
        <source>响应</source>
        <translation>response</translation>
    </message>
    <message>
        <source>从站 %1</source>
        <translation>unit %1</translation>
    </message>
    <message>
        <source>异常 %1 %2</source>
        <translation>exception %1 %2</translation>
    </message>
    <message>
        <source>地址 %1</source>
        <translation>address %1</translation>
    </message>
    <message>
        <source>数量 %1</source>
        <translation>quantity %1</translation>
    </message>
    <message>
        <source>值 %1</source>
        <translation>value %1</translation>
    </message>
    <message>
        <source>寄存器 %1</source>
        <translation>registers %1</translation>
    </message>
    <message>
        <source>状态 %1</source>
        <translation>states %1</translation>
    </message>
    <message>
        <source>格式不符</source>
        <translation>malformed</translation>
    </message>
    <message>
        <source>CRC 正确</source>
        <translation>CRC good</translation>
    </message>
    <message>
        <source>CRC 错误</source>
        <translation>CRC bad</translation>
    </message>
</context>
<context>
    <name>PausedBadge</name>
    <message>
        <source>已暂停刷新</source>
        <translation>Display paused</translation>
    </message>
</context>
<context>
    <name>PlotFeed</name>
    <message>
        <source>波形最多 %1 条曲线，“%2”及之后出现的新曲线不再绘制</source>
        <translation>The plot holds at most %1 series; &quot;%2&quot; and later new series are not drawn</translation>
    </message>
    <message>
        <source>曲线名长于 %1 个字符，不绘制：“%2…”</source>
        <translation>A series name is longer than %1 characters and is not plotted: “%2…”</translation>
    </message>
</context>
<context>
    <name>PlotView</name>
    <message>
        <source>固定 Y</source>
        <translation>Fix Y</translation>
    </message>
    <message>
        <source>并排</source>
        <translation>Side by side</translation>
    </message>
    <message>
        <source>CSV</source>
        <translation>CSV</translation>
    </message>
    <message>
        <source>PNG</source>
        <translation>PNG</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>Sample</translation>
    </message>
    <message>
        <source>固定纵轴范围，可用滚轮缩放、拖动平移</source>
        <translation>Fix the Y range; the wheel zooms and dragging pans</translation>
    </message>
    <message>
        <source>点</source>
        <translation>points</translation>
    </message>
    <message>
        <source>每条曲线保留的最新点数</source>
        <translation>How many of the newest points each series keeps</translation>
    </message>
    <message>
        <source>波形与接收区并排显示；关闭时波形代替接收区</source>
        <translation>Plot beside the receive log; when off, the plot replaces the log</translation>
    </message>
    <message>
        <source>把曲线数据导出为 CSV</source>
        <translation>Export the series data as CSV</translation>
    </message>
    <message>
        <source>把波形图导出为 PNG</source>
        <translation>Export the plot as PNG</translation>
    </message>
    <message>
        <source>X 轴</source>
        <translation>X axis</translation>
    </message>
    <message>
        <source>窗口</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>导出波形图</source>
        <translation>Export plot</translation>
    </message>
    <message>
        <source>导出曲线数据</source>
        <translation>Export series data</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>导出失败：</source>
        <translation>Export failed: </translation>
    </message>
    <message>
        <source>已导出 %1 条曲线到 %2</source>
        <translation>Exported %1 series to %2</translation>
    </message>
    <message>
        <source>已导出波形图到 %1</source>
        <translation>Exported the plot to %1</translation>
    </message>
    <message>
        <source>导出失败：无法写入 %1</source>
        <translation>Export failed: cannot write %1</translation>
    </message>
    <message>
        <source>隐藏曲线</source>
        <translation>Hide series</translation>
    </message>
    <message>
        <source>显示曲线</source>
        <translation>Show series</translation>
    </message>
    <message>
        <source>移除曲线“%1”</source>
        <translation>Remove series “%1”</translation>
    </message>
    <message>
        <source>横轴：接收时间、采样序号，或一条曲线的值（XY 图）</source>
        <translation>X axis: receive time, sample number, or one series’ values (XY plot)</translation>
    </message>
</context>
<context>
    <name>QtBleCentral</name>
    <message>
        <source>蓝牙系统中找不到该设备，请重新扫描</source>
        <translation>The Bluetooth system does not know this device; scan again</translation>
    </message>
    <message>
        <source>与设备通信出错</source>
        <translation>Communication with the device failed</translation>
    </message>
    <message>
        <source>找不到可用的蓝牙适配器</source>
        <translation>No usable Bluetooth adapter</translation>
    </message>
    <message>
        <source>无法建立连接（设备不在范围内、已关机或蓝牙未开启）</source>
        <translation>Could not connect (device out of range, switched off, or Bluetooth off)</translation>
    </message>
    <message>
        <source>设备关闭了连接</source>
        <translation>The device closed the connection</translation>
    </message>
    <message>
        <source>设备拒绝访问（需要配对或授权）</source>
        <translation>The device refused access (pairing or authorisation needed)</translation>
    </message>
    <message>
        <source>没有使用蓝牙的权限</source>
        <translation>No permission to use Bluetooth</translation>
    </message>
    <message>
        <source>设备拒绝或中止了连接</source>
        <translation>The device refused or aborted the connection</translation>
    </message>
    <message>
        <source>蓝牙系统报告未知错误</source>
        <translation>The Bluetooth system reported an unknown error</translation>
    </message>
    <message>
        <source>服务当前不能执行该操作</source>
        <translation>The service cannot do that now</translation>
    </message>
    <message>
        <source>设备拒绝写入特征值</source>
        <translation>The device refused the characteristic write</translation>
    </message>
    <message>
        <source>设备拒绝开启通知</source>
        <translation>The device refused to turn on notifications</translation>
    </message>
    <message>
        <source>设备拒绝读取特征值</source>
        <translation>The device refused the characteristic read</translation>
    </message>
    <message>
        <source>设备拒绝读取描述符</source>
        <translation>The device refused the descriptor read</translation>
    </message>
    <message>
        <source>服务报告未知错误</source>
        <translation>The service reported an unknown error</translation>
    </message>
    <message>
        <source>设备已断开连接</source>
        <translation>The device disconnected</translation>
    </message>
    <message>
        <source>设备上找不到特征 </source>
        <translation>No such characteristic on the device: </translation>
    </message>
    <message>
        <source>该特征不支持通知：</source>
        <translation>The characteristic does not notify: </translation>
    </message>
</context>
<context>
    <name>QuickSendDialog</name>
    <message>
        <source>快捷指令</source>
        <translation>Quick commands</translation>
    </message>
    <message>
        <source>还没有快捷指令，点右上角「新增」。</source>
        <translation>No quick commands yet. Click &quot;Add&quot; at the top right.</translation>
    </message>
    <message>
        <source>支持命名、HEX、循环发送</source>
        <translation>Named, HEX or repeated sends</translation>
    </message>
    <message>
        <source>循环 %1ms</source>
        <translation>Every %1 ms</translation>
    </message>
    <message>
        <source>停止循环</source>
        <translation>Stop repeating</translation>
    </message>
    <message>
        <source>开始循环</source>
        <translation>Start repeating</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>编辑快捷指令</source>
        <translation>Edit quick command</translation>
    </message>
    <message>
        <source>新增快捷指令</source>
        <translation>New quick command</translation>
    </message>
    <message>
        <source>如 查询版本</source>
        <translation>e.g. Query version</translation>
    </message>
    <message>
        <source>支持 \r \n 转义；HEX 模式填十六进制</source>
        <translation>\r and \n escapes work; in HEX mode, enter hexadecimal</translation>
    </message>
    <message>
        <source>循环发送</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>未命名</source>
        <translation>Unnamed</translation>
    </message>
</context>
<context>
    <name>ReceivePanel</name>
    <message>
        <source>导出接收区</source>
        <translation>Export received data</translation>
    </message>
    <message>
        <source>取消导出</source>
        <translation>Cancel export</translation>
    </message>
    <message>
        <source>上一次导出尚未完成</source>
        <translation>The previous export has not finished yet</translation>
    </message>
</context>
<context>
    <name>RootSerialLink</name>
    <message>
        <source>root 串口仅在 Android 上可用</source>
        <translation>Root serial ports are available on Android only</translation>
    </message>
    <message>
        <source>root 串口未打开</source>
        <translation>The root serial port is not open</translation>
    </message>
</context>
<context>
    <name>SendPanel</name>
    <message>
        <source>发送文件</source>
        <translation>Send file</translation>
    </message>
    <message>
        <source>取消发送</source>
        <translation>Cancel sending</translation>
    </message>
    <message>
        <source>HEX 发送</source>
        <translation>Send HEX</translation>
    </message>
    <message>
        <source>定时发送</source>
        <translation>Timed send</translation>
    </message>
    <message>
        <source>不加</source>
        <translation>None</translation>
    </message>
    <message>
        <source>高低互换</source>
        <translation>Swap bytes</translation>
    </message>
    <message>
        <source>偏移</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>快捷指令</source>
        <translation>Commands</translation>
    </message>
    <message>
        <source>自动应答</source>
        <translation>Auto reply</translation>
    </message>
    <message>
        <source>行尾</source>
        <translation>Line end</translation>
    </message>
    <message>
        <source>HEX 模式：输入 16 进制，如 AA 55 01 0D 0A</source>
        <translation>HEX mode: enter hexadecimal, e.g. AA 55 01 0D 0A</translation>
    </message>
    <message>
        <source>输入要发送的内容，支持 \r \n 转义</source>
        <translation>Type what to send; \r and \n escapes work</translation>
    </message>
    <message>
        <source>发送 HEX</source>
        <translation>Send HEX</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>序列</source>
        <translation>Sequences</translation>
    </message>
</context>
<context>
    <name>SequenceDialog</name>
    <message>
        <source>运行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>序列名，命令行 --run 用它</source>
        <translation>Sequence name, as --run uses it</translation>
    </message>
    <message>
        <source>新建序列</source>
        <translation>New sequence</translation>
    </message>
    <message>
        <source>删除序列</source>
        <translation>Delete sequence</translation>
    </message>
    <message>
        <source>添加步骤</source>
        <translation>Add step</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>删除步骤</source>
        <translation>Delete step</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>序列</source>
        <translation>Sequences</translation>
    </message>
    <message>
        <source>发送步骤按发送区的行尾和校验设置发送；${n} / ${n:04X} 代入计数器。</source>
        <translation>Send steps use the send panel&apos;s line ending and checksum; ${n} / ${n:04X} insert a counter.</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>方式</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>时长</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>失败时</source>
        <translation>On failure</translation>
    </message>
    <message>
        <source>到步骤</source>
        <translation>To step</translation>
    </message>
    <message>
        <source>次数</source>
        <translation>Times</translation>
    </message>
    <message>
        <source>（0 为直到停止）</source>
        <translation>(0: until stopped)</translation>
    </message>
    <message>
        <source>计数器</source>
        <translation>Counter</translation>
    </message>
    <message>
        <source>数值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>发送 %1%2</source>
        <translation>Send %1%2</translation>
    </message>
    <message>
        <source>等待 %1 ms</source>
        <translation>Wait %1 ms</translation>
    </message>
    <message>
        <source> 步骤 %1</source>
        <translation> step %1</translation>
    </message>
    <message>
        <source>期望 %1「%2」%3 ms 内，否则%4</source>
        <translation>Expect %1 &quot;%2&quot; within %3 ms, else %4</translation>
    </message>
    <message>
        <source>重复：回到步骤 %1，共 %2 次</source>
        <translation>Repeat: back to step %1, %2 times</translation>
    </message>
    <message>
        <source>重复：回到步骤 %1，直到停止</source>
        <translation>Repeat: back to step %1 until stopped</translation>
    </message>
    <message>
        <source>备注 %1</source>
        <translation>Note %1</translation>
    </message>
    <message>
        <source>（未命名）</source>
        <translation>(unnamed)</translation>
    </message>
    <message>
        <source>序列 %1</source>
        <translation>Sequence %1</translation>
    </message>
</context>
<context>
    <name>SequenceRunner</name>
    <message>
        <source>序列「%1」开始</source>
        <translation>Sequence &quot;%1&quot; started</translation>
    </message>
    <message>
        <source>步骤 %1 %2</source>
        <translation>Step %1 %2</translation>
    </message>
    <message>
        <source>%1 %2 ms</source>
        <translation>%1 %2 ms</translation>
    </message>
    <message>
        <source>%1：没有计数器名</source>
        <translation>%1: no counter name</translation>
    </message>
    <message>
        <source>%1 %2 = %3</source>
        <translation>%1 %2 = %3</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 失败：计数器 ${%2} 没有值（先用「设变量」步骤给它一个值）</source>
        <translation>%1 failed: counter ${%2} has no value (give it one with a &quot;Set counter&quot; step first)</translation>
    </message>
    <message>
        <source>%1 失败：通道未打开</source>
        <translation>%1 failed: the channel is not open</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>%1 失败：%2</source>
        <translation>%1 failed: %2</translation>
    </message>
    <message>
        <source>%1 通过</source>
        <translation>%1 passed</translation>
    </message>
    <message>
        <source>%1 失败：%2 ms 内没有收到匹配「%3」的数据</source>
        <translation>%1 failed: nothing matching &quot;%3&quot; arrived within %2 ms</translation>
    </message>
    <message>
        <source>%1 %2/%3 完成</source>
        <translation>%1 %2/%3 done</translation>
    </message>
    <message>
        <source>%1 %2/%3</source>
        <translation>%1 %2/%3</translation>
    </message>
    <message>
        <source>%1 第 %2 次</source>
        <translation>%1 pass %2</translation>
    </message>
    <message>
        <source>序列「%1」已停止：%2 步，通过 %3，失败 %4，用时 %5 秒</source>
        <translation>Sequence &quot;%1&quot; stopped: %2 steps, %3 passed, %4 failed, %5 s</translation>
    </message>
    <message>
        <source>序列「%1」结束：%2 步，通过 %3，失败 %4，用时 %5 秒</source>
        <translation>Sequence &quot;%1&quot; finished: %2 steps, %3 passed, %4 failed, %5 s</translation>
    </message>
</context>
<context>
    <name>SequenceStrip</name>
    <message>
        <source>停止序列</source>
        <translation>Stop sequence</translation>
    </message>
    <message>
        <source>步骤 %1/%2</source>
        <translation>Step %1/%2</translation>
    </message>
    <message>
        <source>通过 %1 · 失败 %2</source>
        <translation>%1 passed · %2 failed</translation>
    </message>
    <message>
        <source>序列「%1」运行中</source>
        <translation>Sequence &quot;%1&quot; running</translation>
    </message>
</context>
<context>
    <name>SerialLink</name>
    <message>
        <source>串口未打开</source>
        <translation>The serial port is not open</translation>
    </message>
    <message>
        <source>写入不完整：%1/%2</source>
        <translation>Incomplete write: %1/%2</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
</context>
<context>
    <name>SerialParamsEditor</name>
    <message>
        <source>常用波特率</source>
        <translation>Common baud rates</translation>
    </message>
    <message>
        <source>无 None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>偶校验 Even</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>奇校验 Odd</source>
        <translation>Odd</translation>
    </message>
    <message>
        <source>标记 Mark</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>空格 Space</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>无流控</source>
        <translation>None</translation>
    </message>
    <message>
        <source>RTS/CTS 硬件流控</source>
        <translation>RTS/CTS (hardware)</translation>
    </message>
    <message>
        <source>XON/XOFF 软件流控</source>
        <translation>XON/XOFF (software)</translation>
    </message>
    <message>
        <source>串口参数</source>
        <translation>Port settings</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>数据位</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>校验位</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>流控</source>
        <translation>Flow</translation>
    </message>
    <message>
        <source>读超时</source>
        <translation>Timeout</translation>
    </message>
    <message>
        <source>控制线</source>
        <translation>Control lines</translation>
    </message>
    <message>
        <source>数据终端就绪</source>
        <translation>Data terminal ready</translation>
    </message>
    <message>
        <source>请求发送</source>
        <translation>Request to send</translation>
    </message>
</context>
<context>
    <name>SerialPortIo</name>
    <message>
        <source>无法打开 </source>
        <translation>Cannot open </translation>
    </message>
    <message>
        <source>没有 %1 的访问权限：它属于 %2 组。请把当前用户加入该组（sudo usermod -aG %2 $USER），然后注销并重新登录。</source>
        <translation>No permission to open %1: it belongs to the group %2. Add your user to that group (sudo usermod -aG %2 $USER), then log out and in again.</translation>
    </message>
    <message>
        <source>另一个会话或程序正在使用这个端口</source>
        <translation>Another session or program is using this port</translation>
    </message>
</context>
<context>
    <name>SerialTab</name>
    <message>
        <source>扫描全部串口（系统 / USB / root）</source>
        <translation>Scan all serial ports (system / USB / root)</translation>
    </message>
    <message>
        <source>检测 root</source>
        <translation>Check root</translation>
    </message>
    <message>
        <source>没有发现串口，点右侧刷新按钮重新扫描。</source>
        <translation>No serial ports found. Click the refresh button to scan again.</translation>
    </message>
    <message>
        <source>未选择端口</source>
        <translation>No port chosen</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>端口资讯</source>
        <translation>Port details</translation>
    </message>
    <message>
        <source>来源</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>描述</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>制造商</source>
        <translation>Manufacturer</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>系统路径</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>正在扫描系统串口 / USB 设备 / root 节点…</source>
        <translation>Scanning system serial ports, USB devices and root device nodes…</translation>
    </message>
    <message>
        <source>刷新会同时枚举系统串口、USB OTG 设备与 root 设备节点。</source>
        <translation>Refresh lists system serial ports, USB OTG devices and root device nodes together.</translation>
    </message>
    <message>
        <source>可用</source>
        <translation>Available</translation>
    </message>
    <message>
        <source>不可用</source>
        <translation>Unavailable</translation>
    </message>
    <message>
        <source>打开失败</source>
        <translation>Open failed</translation>
    </message>
    <message>
        <source>未检测</source>
        <translation>Not checked</translation>
    </message>
    <message numerus="yes">
        <source>%n 个</source>
        <comment>ports found</comment>
        <translation>
            <numerusform>%n found</numerusform>
            <numerusform>%n found</numerusform>
        </translation>
    </message>
    <message>
        <source>手动输入</source>
        <translation>Typed path</translation>
    </message>
</context>
<context>
    <name>SessionBridge</name>
    <message>
        <source>桥接已开始：与 %1 双向转发</source>
        <translation>Bridge started: forwarding both ways with %1</translation>
    </message>
    <message>
        <source>桥接已开始：收到的数据转发到 %1</source>
        <translation>Bridge started: received data is forwarded to %1</translation>
    </message>
    <message>
        <source>桥接已开始：%1 收到的数据由本通道发出</source>
        <translation>Bridge started: data received by %1 is sent on this channel</translation>
    </message>
    <message>
        <source>桥接：待转发到本通道的数据超过 %1 MiB，正在丢弃最早的数据</source>
        <translation>Bridge: more than %1 MiB waiting to be forwarded to this channel; dropping the oldest data</translation>
    </message>
    <message>
        <source>桥接转发失败：</source>
        <translation>Bridge forwarding failed: </translation>
    </message>
    <message>
        <source>桥接已停止：另一端的会话已关闭</source>
        <translation>Bridge stopped: the session at the other end was closed</translation>
    </message>
    <message>
        <source>桥接已停止</source>
        <translation>Bridge stopped</translation>
    </message>
    <message>
        <source>，本通道保持打开</source>
        <translation>; this channel stays open</translation>
    </message>
    <message numerus="yes">
        <source>；%n 字节未转发，已丢弃</source>
        <translation>
            <numerusform>; %n byte not yet forwarded was dropped</numerusform>
            <numerusform>; %n bytes not yet forwarded were dropped</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SessionStrip</name>
    <message>
        <source>新建会话</source>
        <translation>New session</translation>
    </message>
    <message numerus="yes">
        <source>最多 %n 个会话</source>
        <translation>
            <numerusform>At most %n session</numerusform>
            <numerusform>At most %n sessions</numerusform>
        </translation>
    </message>
    <message>
        <source>桥接会话</source>
        <translation>Bridge sessions</translation>
    </message>
    <message>
        <source>合并视图</source>
        <translation>Merged view</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>查询版本</source>
        <translation>Query version</translation>
    </message>
    <message>
        <source>查询状态</source>
        <translation>Query status</translation>
    </message>
    <message>
        <source>重启设备</source>
        <translation>Reboot device</translation>
    </message>
    <message>
        <source>帧定义无法使用（%1），接收改为按空闲间隔分帧</source>
        <translation>The frame definition cannot be used (%1); receiving falls back to the idle gap</translation>
    </message>
    <message>
        <source>附加会话 %1 不完整，已跳过</source>
        <translation>Further session %1 is cut short and was skipped</translation>
    </message>
    <message>
        <source>附加会话 %1 不含任何会话设置，已跳过</source>
        <translation>Further session %1 holds no session settings and was skipped</translation>
    </message>
    <message>
        <source>一个窗口最多 %1 个会话，其余附加会话未载入</source>
        <translation>A window holds at most %1 sessions; the other further sessions were not loaded</translation>
    </message>
    <message>
        <source>附加会话 %1：%2</source>
        <translation>Further session %1: %2</translation>
    </message>
    <message>
        <source>“%1”不是已载入会话的编号</source>
        <translation>“%1” is not the number of a loaded session</translation>
    </message>
    <message>
        <source>两端是同一个会话</source>
        <translation>both ends are the same session</translation>
    </message>
    <message>
        <source>方向“%1”无法识别</source>
        <translation>the direction “%1” is unknown</translation>
    </message>
    <message>
        <source>这两个会话之间已有桥接</source>
        <translation>these two sessions are bridged already</translation>
    </message>
    <message>
        <source>桥接 %1 → %2 已忽略：%3</source>
        <translation>Bridge %1 → %2 ignored: %3</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>深色 Dark Modern</source>
        <translation>Dark Modern</translation>
    </message>
    <message>
        <source>浅色 Light Modern</source>
        <translation>Light Modern</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>复制路径</source>
        <translation>Copy path</translation>
    </message>
    <message>
        <source>立即保存</source>
        <translation>Save now</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Restore defaults</translation>
    </message>
    <message>
        <source>配置路径已复制</source>
        <translation>Settings file path copied</translation>
    </message>
    <message>
        <source>超出上限丢弃最旧行，环形缓冲保证内存稳定。</source>
        <translation>Beyond the limit the oldest lines are dropped, so memory stays steady.</translation>
    </message>
    <message>
        <source>外观</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>主题</source>
        <translation>Theme</translation>
    </message>
    <message>
        <source>两套配色均源自 VS Code，仅此两种</source>
        <translation>Both colour schemes come from VS Code; there are just these two</translation>
    </message>
    <message>
        <source>通用</source>
        <translation>General</translation>
    </message>
    <message>
        <source>自动保存配置</source>
        <translation>Save settings automatically</translation>
    </message>
    <message>
        <source>改动后 0.9s 写入 config.xml</source>
        <translation>Writes config.xml 0.9 s after a change</translation>
    </message>
    <message>
        <source>RX 显示来源前缀</source>
        <translation>Show the sender on RX lines</translation>
    </message>
    <message>
        <source>TCP/UDP/BLE 显示对端标识</source>
        <translation>TCP/UDP/BLE lines name the peer</translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>终端</source>
        <translation>Terminal</translation>
    </message>
    <message>
        <source>最大行数</source>
        <translation>Maximum lines</translation>
    </message>
    <message>
        <source>日志</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>接收即写文件</source>
        <translation>Write received data to a file</translation>
    </message>
    <message>
        <source>默认关闭，开启后按会话写日志</source>
        <translation>Off by default; when on, each session gets its own log file</translation>
    </message>
    <message>
        <source>日志目录</source>
        <translation>Log folder</translation>
    </message>
    <message>
        <source>配置文件</source>
        <translation>Settings file</translation>
    </message>
    <message>
        <source>便携模式：config.xml 与 exe 同目录；单文件 exe 会通过 QUORVIX_HOME 指回原目录。</source>
        <translation>Portable: config.xml sits beside the program; QUORVIX_HOME (or --config-dir) points elsewhere.</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>（未设置）</source>
        <translation>(not set)</translation>
    </message>
    <message>
        <source>上次保存 </source>
        <translation>Last saved </translation>
    </message>
    <message>
        <source>尚未保存</source>
        <translation>Not saved yet</translation>
    </message>
    <message>
        <source>选择日志目录</source>
        <translation>Choose the log folder</translation>
    </message>
    <message>
        <source>重新启动后生效</source>
        <translation>Takes effect after a restart</translation>
    </message>
    <message>
        <source>恢复默认配置</source>
        <translation>Restore default settings</translation>
    </message>
    <message>
        <source>所有设置、快捷指令与应答规则都回到默认值，接收区也会清空。此操作无法撤销。</source>
        <translation>All settings, quick commands and reply rules return to their defaults, and the receive log is cleared. This cannot be undone.</translation>
    </message>
</context>
<context>
    <name>StatusBar</name>
    <message>
        <source>已连接</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Idle</translation>
    </message>
    <message>
        <source>配置 </source>
        <translation>Settings </translation>
    </message>
    <message>
        <source>已断开</source>
        <translation>Lost</translation>
    </message>
    <message>
        <source>打开失败</source>
        <translation>Open failed</translation>
    </message>
</context>
<context>
    <name>TcpClientLink</name>
    <message>
        <source>TCP 未连接</source>
        <translation>TCP is not connected</translation>
    </message>
    <message>
        <source>对端未读取数据，待发送超过 %1 MB，本次发送被拒绝</source>
        <translation>The peer is not reading; more than %1 MB is waiting, so this send was refused</translation>
    </message>
</context>
<context>
    <name>TcpClientTab</name>
    <message>
        <source>连接状态</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>远端</source>
        <translation>Peer</translation>
    </message>
    <message>
        <source>收发</source>
        <translation>Traffic</translation>
    </message>
    <message>
        <source>IP 或域名</source>
        <translation>IP address or host name</translation>
    </message>
    <message>
        <source>可选，留空自动</source>
        <translation>Optional; empty picks one</translation>
    </message>
    <message>
        <source>目标</source>
        <translation>Target</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>支持 IPv4 / IPv6</source>
        <translation>IPv4 or IPv6</translation>
    </message>
    <message>
        <source>本地绑定</source>
        <translation>Local bind</translation>
    </message>
    <message>
        <source>超时</source>
        <translation>Timeout</translation>
    </message>
    <message>
        <source>心跳</source>
        <translation>Heartbeat</translation>
    </message>
    <message>
        <source>定时发送心跳包（可选）</source>
        <translation>Send a heartbeat periodically (optional)</translation>
    </message>
    <message>
        <source>间隔</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>对端关闭时会话转红色提示，可一键重连；发送失败不会被静默丢弃。</source>
        <translation>When the peer closes, the session turns red and reconnects with one click; a failed send is always reported.</translation>
    </message>
    <message>
        <source>断线</source>
        <translation>Drops</translation>
    </message>
    <message>
        <source>断开后自动重连（最长每 5 秒一次）</source>
        <translation>Reconnect after a drop (at least every 5 s)</translation>
    </message>
</context>
<context>
    <name>TcpServerLink</name>
    <message>
        <source>TCP 服务端 </source>
        <translation>TCP server </translation>
    </message>
    <message>
        <source>没有已连接的客户端</source>
        <translation>No client is connected</translation>
    </message>
    <message>
        <source>目标客户端未连接</source>
        <translation>The chosen client is not connected</translation>
    </message>
    <message>
        <source>TCP 服务端无法接受新连接：%1；暂停接受，有空闲的文件描述符时重试</source>
        <translation>The TCP server cannot accept new connections: %1; accepting is paused and retried when a file descriptor is free</translation>
    </message>
    <message>
        <source>TCP 服务端已恢复接受新连接</source>
        <translation>The TCP server accepts new connections again</translation>
    </message>
    <message>
        <source>客户端 %1 未读取数据，待发送超过 %2 MB，已断开</source>
        <translation>Client %1 is not reading; more than %2 MB was waiting, so it was disconnected</translation>
    </message>
    <message>
        <source>客户端过多，已拒绝新连接：文件描述符的最后 %1 个留给程序自身，有客户端离开后才接受新的连接</source>
        <translation>Too many clients; a new connection was refused: the last %1 file descriptors are kept for the program itself, and new connections are accepted again once a client leaves</translation>
    </message>
</context>
<context>
    <name>TcpServerTab</name>
    <message>
        <source>%1 连接 · RX %2 / TX %3</source>
        <translation>connected %1 · RX %2 / TX %3</translation>
    </message>
    <message>
        <source>RX 行显示来源前缀</source>
        <translation>Show the sender on RX lines</translation>
    </message>
    <message>
        <source>0.0.0.0 表示全部网卡</source>
        <translation>0.0.0.0 listens on every interface</translation>
    </message>
    <message>
        <source>监听</source>
        <translation>Listen</translation>
    </message>
    <message>
        <source>绑定地址</source>
        <translation>Bind address</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>端口占用会明确提示</source>
        <translation>A port in use is reported</translation>
    </message>
    <message>
        <source>自动接受新客户端</source>
        <translation>Accept new clients automatically</translation>
    </message>
    <message>
        <source>客户端</source>
        <translation>Clients</translation>
    </message>
    <message>
        <source>发送目标</source>
        <translation>Send to</translation>
    </message>
    <message>
        <source>选「全部」时广播发送；选中单个客户端只发给它。</source>
        <translation>&quot;All&quot; sends to every client; a single client gets it alone.</translation>
    </message>
    <message>
        <source>客户端断开保留记录行与计数，直到手动清空。</source>
        <translation>A client that disconnects keeps its row and counters until cleared.</translation>
    </message>
    <message>
        <source>全部客户端（广播）</source>
        <translation>All clients (broadcast)</translation>
    </message>
    <message>
        <source>（已断开）</source>
        <translation> (disconnected)</translation>
    </message>
    <message>
        <source>清除已断开的客户端</source>
        <translation>Clear disconnected clients</translation>
    </message>
    <message numerus="yes">
        <source>%n 个</source>
        <comment>connected clients</comment>
        <translation>
            <numerusform>%n client</numerusform>
            <numerusform>%n clients</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TopBar</name>
    <message>
        <source>通道配置</source>
        <translation>Channel settings</translation>
    </message>
    <message>
        <source>保存配置</source>
        <translation>Save settings</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>保存配置（有未保存改动）</source>
        <translation>Save settings (unsaved changes)</translation>
    </message>
    <message>
        <source>新建会话</source>
        <translation>New session</translation>
    </message>
</context>
<context>
    <name>UdpLink</name>
    <message>
        <source>UDP 未打开</source>
        <translation>UDP is not open</translation>
    </message>
    <message>
        <source>UDP 本地端口 %1（系统分配）</source>
        <translation>UDP local port %1 (chosen by the system)</translation>
    </message>
</context>
<context>
    <name>UdpTab</name>
    <message>
        <source>本地端口</source>
        <translation>Local port</translation>
    </message>
    <message>
        <source>目标</source>
        <translation>Target</translation>
    </message>
    <message>
        <source>连接状态</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>0 表示随机端口</source>
        <translation>0 picks a free port</translation>
    </message>
    <message>
        <source>本地</source>
        <translation>Local</translation>
    </message>
    <message>
        <source>来源前缀</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>RX 行显示对方 IP:port</source>
        <translation>RX lines show the peer&apos;s IP:port</translation>
    </message>
    <message>
        <source>目标 IP 或组播地址</source>
        <translation>Target IP or multicast address</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>广播 / 组播</source>
        <translation>Broadcast / multicast</translation>
    </message>
    <message>
        <source>广播发送</source>
        <translation>Send as broadcast</translation>
    </message>
    <message>
        <source>加入组播组</source>
        <translation>Join multicast group</translation>
    </message>
    <message>
        <source>组播地址</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>广播需要网络支持；组播为 P1 功能，界面已预留。</source>
        <translation>Broadcast needs a network that allows it; multicast is not available yet.</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>随机</source>
        <translation>any</translation>
    </message>
</context>
<context>
    <name>UsbSerialLink</name>
    <message>
        <source>USB 串口仅在 Android 上可用</source>
        <translation>USB serial ports are available on Android only</translation>
    </message>
    <message>
        <source>未找到 USB 设备 </source>
        <translation>USB device not found: </translation>
    </message>
    <message>
        <source>无法创建 USB 串口句柄</source>
        <translation>Could not create the USB serial handle</translation>
    </message>
    <message>
        <source>USB 串口打开失败</source>
        <translation>Could not open the USB serial port</translation>
    </message>
    <message>
        <source>USB 串口未打开</source>
        <translation>The USB serial port is not open</translation>
    </message>
</context>
<context>
    <name>Workspace</name>
    <message>
        <source>串口</source>
        <translation>Serial</translation>
    </message>
    <message>
        <source>TCP 服务器 :%1</source>
        <translation>TCP server :%1</translation>
    </message>
    <message>
        <source>UDP :%1</source>
        <translation>UDP :%1</translation>
    </message>
    <message>
        <source>BLE</source>
        <translation>BLE</translation>
    </message>
</context>
<context>
    <name>WorkspaceWindow</name>
    <message numerus="yes">
        <source>最多 %n 个会话</source>
        <translation>
            <numerusform>At most %n session</numerusform>
            <numerusform>At most %n sessions</numerusform>
        </translation>
    </message>
</context>
</TS>
