#include "shell/help_resources.h"

namespace {

// GBK text (the sources are compiled to it), which GB2312 readers take as is.
constexpr std::string_view kHelpHtml = R"(<!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.01//EN">
<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=gb2312">
<title>常见问题</title>
<link rel="stylesheet" type="text/css" href="css.css">
</head>
<body>
<h1>常见问题</h1>
<dl>
<dt>问：第一次登录时提示未绑定怎么办？</dt>
<dd>答：输入商户的用户名和密码，按提示完成终端绑定后即可登录。</dd>
<dt>问：登录时提示验证码错误？</dt>
<dd>答：请按图片中的字符重新输入；看不清时点击图片换一张。</dd>
<dt>问：刷卡终端连接不上？</dt>
<dd>答：请检查终端的数据线和电源，然后重新启动客户端。</dd>
<dt>问：如何开机自动登录？</dt>
<dd>答：在登录页勾选“开机启动”并保存密码，下次开机时客户端自动登录。</dd>
<dt>问：交易结果不确定怎么办？</dt>
<dd>答：请在订单查询中查看该笔订单的状态，切勿重复收款。</dd>
</dl>
</body>
</html>
)";

constexpr std::string_view kCss =
    R"(body { font-family: "宋体"; font-size: 12px; color: #333333; margin: 10px; }
h1 { font-size: 16px; color: #1a6eb5; }
dt { font-weight: bold; margin-top: 8px; }
dd { margin-left: 16px; }
)";

}  // namespace

std::optional<std::string_view> FindProgramResource(int id, std::string_view type) {
    if (type != "HELP") return std::nullopt;
    if (id == 138) return kHelpHtml;
    if (id == 137) return kCss;
    return std::nullopt;
}
