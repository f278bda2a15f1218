#include "homepanel/group_layout.h"

namespace {

constexpr int kColumns = 4;
constexpr int kLeft = 15, kColumnPitch = 137, kWidth = 132;
constexpr int kTop = 10, kRowPitch = 225, kHeight = 135;

struct KeyRow {
    int group;
    const char* id;
    const char* key;
};
constexpr KeyRow kImageKeys[] = {
    {1, "2", "homegtsy"},       {1, "3", "homekssy"},      {1, "4", "hometyssy"},     {1, "5", "bankcx"},
    {1, "6", "cashcx"},         {1, "7", "bankbalancecx"}, {8, "9", "shopmanage"},    {8, "10", "tymanage"},
    {8, "11", "symange"},       {8, "12", "ddmanage"},     {8, "13", "ordermanage"},  {8, "50", "tysforms"},
    {8, "100", "jxc"},          {14, "15", "zjgj"},        {14, "16", "jjx"},         {14, "17", "dwfk"},
    {14, "18", "gyspay"},       {14, "19", "sqzjs"},       {14, "20", "cleartable"},  {14, "21", "paytable"},
    {14, "22", "tzj"},          {14, "51", "bhxorder"},    {23, "24", "makecard"},    {23, "25", "yhsetmanage"},
    {23, "26", "cardmanage"},   {23, "27", "maketable"},   {23, "28", "sysmanage"},   {23, "29", "cardbin"},
    {23, "52", "vipmanage"},    {30, "31", "cardyd"},      {30, "32", "planeyd"},     {30, "33", "phonecz"},
    {30, "34", "xykpay"},       {30, "35", "shcardmanage"}, {30, "36", "hgcorder"},   {30, "49", "nbhorder"},
    {37, "38", "shintroduce"},  {37, "39", "damanage"},    {37, "40", "sjinfo"},      {37, "41", "freead"},
    {37, "42", "admanage"},     {37, "43", "sqmanage"},    {53, "54", "xsd_list"},    {53, "55", "xsd_set"},
    {53, "56", "kf_manage"},    {53, "57", "sxsr_sq"},     {53, "58", "sale_manage"}, {53, "59", "sxsr_sq_dis1"},
    {53, "104", "help"},
};

}  // namespace

ButtonCell CellOf(int index) {
    const int column = index % kColumns, row = index / kColumns;
    const int left = kLeft + kColumnPitch * column, top = kTop + kRowPitch * row;
    return {left, top, left + kWidth, top + kHeight};
}

int RowsHeight(int count) {
    return count <= 0 ? 0 : CellOf(count - 1).bottom + kTop;
}

std::string ImageKey(int group, const std::string& id) {
    for (const auto& row : kImageKeys)
        if (row.group == group && id == row.id) return row.key;
    return {};
}

ButtonImages ButtonImagesFor(const std::string& imageDir, int group, const std::string& id) {
    const std::string key = ImageKey(group, id);
    const std::string normal = imageDir + key + ".png";
    return {normal, imageDir + "submenu_hoverbg.png", normal, imageDir + key + "_dis.png"};
}

