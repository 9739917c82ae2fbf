#include "textnorm/src/itn/zh/Passes.h"

#include <array>
#include <utility>

namespace textnorm::itn::zh::whitelist {

namespace {

using Entry = std::pair<std::string_view, std::string_view>;

constexpr std::array<Entry, 20> kTable{{
    {"人力资源", "HR"},
    {"自动取款机", "ATM"},
    {"首席执行官", "CEO"},
    {"美国研究生入学考试", "GRE"},
    {"研究生管理专业入学考试", "GMAT"},
    {"全球定位系统", "GPS"},
    {"刷卡机", "POS机"},
    {"数位多功能光碟", "DVD"},
    {"镭射唱片", "CD"},
    {"通用串行总线", "USB"},
    {"统一资源定位符", "URL"},
    {"虚拟专用网络", "VPN"},
    {"网络互联协议", "IP"},
    {"脱氧核糖核酸", "DNA"},
    {"核糖核酸", "RNA"},
    {"平均学分绩点", "GPA"},
    {"发光二极管", "LED"},
    {"可移植文档格式", "PDF"},
    {"社会性网络服务", "SNS"},
    {"博士", "PhD"},
}};

// Longest spoken phrase first, so 脱氧核糖核酸 is DNA before 核糖核酸 can be
// RNA; equal lengths keep the table's order.
constexpr std::array<Entry, 20> longestFirst() {
  std::array<Entry, 20> sorted = kTable;
  // Insertion sort: stable, and usable at compile time.
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    for (std::size_t j = i; j > 0 && sorted[j - 1].first.size() < sorted[j].first.size(); --j) {
      std::swap(sorted[j - 1], sorted[j]);
    }
  }
  return sorted;
}

constexpr std::array<Entry, 20> kOrder = longestFirst();

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t copied = 0;
  for (std::size_t at = s.find(from); at != std::string_view::npos; at = s.find(from, copied)) {
    out += s.substr(copied, at - copied);
    out += to;
    copied = at + from.size();
  }
  out += s.substr(copied);
  return out;
}

}  // namespace

// The phrases are whole UTF-8 characters, so a byte match is a character match.
std::string process(std::string_view text) {
  std::string out(text);
  for (const auto& [spoken, written] : kOrder) out = replaceAll(out, spoken, written);
  return out;
}

}  // namespace textnorm::itn::zh::whitelist
