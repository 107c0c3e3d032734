// The rules that the installation's rules database "notifyc.bin" is made of: descriptions,
// intercepted operations and protection functions, by id.
#pragma once

struct SampleRule {
    const char* table;  // "rule_desc", "rule_api" or "rule_fun"
    int id;
    const char* info;  // UTF-8
};

inline const SampleRule kSampleRules[] = {
    {"rule_desc", 1, u8"程序试图修改系统启动项，开机时将自动运行"},
    {"rule_desc", 2, u8"程序试图修改浏览器主页设置"},
    {"rule_desc", 3, u8"程序试图向其他进程注入代码"},
    {"rule_desc", 4, u8"程序试图结束安全软件的进程"},
    {"rule_desc", 5, u8"程序试图修改系统 hosts 文件，可能导致网址被劫持"},
    {"rule_desc", 6, u8"程序试图加载未知的驱动程序"},
    {"rule_desc", 7, u8"程序试图修改可执行文件的打开方式"},
    {"rule_desc", 8, u8"程序试图创建新的系统服务"},
    {"rule_desc", 9, u8"程序试图修改系统安全策略"},
    {"rule_api", 101, u8"写入注册表值"},
    {"rule_api", 102, u8"删除注册表项"},
    {"rule_api", 103, u8"创建远程线程"},
    {"rule_api", 104, u8"结束进程"},
    {"rule_api", 105, u8"写入文件"},
    {"rule_api", 106, u8"加载驱动程序"},
    {"rule_api", 107, u8"创建服务"},
    {"rule_fun", 201, u8"系统启动项保护"},
    {"rule_fun", 202, u8"浏览器主页保护"},
    {"rule_fun", 203, u8"进程防护"},
    {"rule_fun", 204, u8"系统文件保护"},
    {"rule_fun", 205, u8"驱动防护"},
    {"rule_fun", 206, u8"系统服务防护"},
    {"rule_fun", 207, u8"安全策略保护"},
};
