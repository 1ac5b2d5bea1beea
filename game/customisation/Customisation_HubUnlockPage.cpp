// `ItemUnlockPage`, the hub's page on which tickets buy a random locked item
// of one category: a turning gachapon machine, the page's title under it,
// the price, the "unlock" button and, at the top right, the player's
// tickets. With nothing left to unlock the machine is empty, the title reads
// "out of order" and the price and the button are hidden. The hub gives the
// category through four functions and activates the button itself.
#include "customisation/Customisation.h"
#include "customisation/Customisation_Hub.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(saveData)
ZK_VARIABLE(tickets)
ZK_VARIABLE(dt)
ZK_VARIABLE(mPage)
ZK_VARIABLE(mGachapon)
ZK_VARIABLE(mUnlockButton)
ZK_VARIABLE(mNewItemLabel)
ZK_VARIABLE(mTicketCost)
ZK_VARIABLE(mTicketCount)
ZK_VARIABLE(mHasItemToUnlockFunc)
ZK_VARIABLE(mNewItemLabelText)
ZK_VARIABLE(mOnUnlockFunc)
ZK_VARIABLE(mGetUnlockCostFunc)
ZK_VARIABLE(mAngle)
ZK_VARIABLE(mDrawCapsule)
ZK_VARIABLE(mText)
ZK_VARIABLE(mHAlign)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mDrawShadow)
ZK_VARIABLE(mColor)
ZK_VARIABLE(mOutlineOffset)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(visible)
ZK_VARIABLE(Init)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(AddElement)
ZK_VARIABLE(AddOption)
ZK_FUNCTION(floor)
ZK_FUNCTION(frac)
ZK_FUNCTION(round)
ZK_FUNCTION(string)

using zk::Value;

namespace {
// Where the page's elements stand below its middle.
constexpr double kMachineY = 20, kTitleY = 40, kPriceY = 63, kButtonY = 95, kCountY = 8;
// The machine turns 90 degrees a second of game time.
constexpr double kTurnRate = 90;
// The "TICKETS" label's yellow, the count's grey, the unaffordable price's red.
constexpr double kLabelYellow = 2286553, kCountGrey = 14935011, kPriceRed = 3163848;
// The button's size.
constexpr double kButtonWidth = 160, kButtonHeight = 24;
// The text scales and alignments.
constexpr double kTitleScale = 0.7, kPriceScale = 0.35, kLabelScale = 0.25, kCountScale = 0.5;
constexpr double kCentre = 1, kEnd = 2, kStart = 0;

// The ticket count, one decimal at most: 12 shows "12", 12.5 "12.5".
Value TicketText(zk::Call& fn) {
    const Value t = zk::On(custom::SaveRecord())[var::tickets];
    Value text = fn.call(fun::string, fn.call(fun::floor, t));
    const Value f = fn.call(fun::frac, t);
    if (f > 0.0) text = text + ZK_STR(".") + fn.call(fun::string, fn.call(fun::round, f * 10.0));
    return text;
}
// The price line, its key always read in the first locale.
Value PriceText(zk::Call& fn) {
    return fn.call(zkc_Script_get_text_ext, ZK_STR("ticket_cost"), 0.0) + ZK_STR(": ") +
           fn.call(fun::string, fn.callValue(fn.self[var::mGetUnlockCostFunc]));
}
bool HasItem(zk::Call& fn) { return static_cast<bool>(fn.callValue(fn.self[var::mHasItemToUnlockFunc])); }
void Add(zk::Call& fn, const Value& element) { fn.callOn(fn.self[var::mPage].Get(), var::AddElement, element); }
}  // namespace

// Init = function(hasItem, title, onUnlock, getCost) { (the four stored, then the elements made and added,
//     each asking hasItem() afresh: it may draw a random number) };
ZK_METHOD(ItemUnlockPage, Init) {
    fn.line(2);
    fn.self[var::mHasItemToUnlockFunc] = fn.arg(0);
    fn.self[var::mNewItemLabelText] = fn.arg(1);
    fn.self[var::mOnUnlockFunc] = fn.arg(2);
    fn.self[var::mGetUnlockCostFunc] = fn.arg(3);
    fn.line(3);
    const Value machine = zk::New(fn, zkc_Script_GachaponMachine_code);
    zk::On(machine)[var::hAnchor] = kCentre;
    zk::On(machine)[var::vAnchor] = kCentre;
    custom::SetOffset(machine, 1, kMachineY);
    zk::On(machine)[var::mDrawCapsule] = Value::Bool(HasItem(fn));
    fn.self[var::mGachapon] = machine;
    Add(fn, machine);
    fn.line(4);
    const Value title = zk::New(fn, zkc_Script_TitleDisplay_code);
    zk::On(title)[var::mText] = HasItem(fn) ? fn.arg(1) : custom::Text(fn, "out_of_order");
    zk::On(title)[var::hAnchor] = kCentre;
    zk::On(title)[var::vAnchor] = kCentre;
    zk::On(title)[var::mHAlign] = kCentre;
    zk::On(title)[var::offset] = widgets::Array({0.0, kTitleY});
    zk::On(title)[var::mScale] = kTitleScale;
    zk::On(title)[var::mDrawShadow] = Value::Bool(false);
    fn.self[var::mNewItemLabel] = title;
    Add(fn, title);
    fn.line(5);
    const Value price = zk::New(fn, zkc_Script_UIText_code, PriceText(fn), kPriceScale, kCentre, kCentre);
    zk::On(price)[var::mOutlineOffset] = 1.0;
    zk::On(price)[var::hAnchor] = kCentre;
    zk::On(price)[var::vAnchor] = kCentre;
    custom::SetOffset(price, 1, kPriceY);
    zk::On(price)[var::visible] = Value::Bool(HasItem(fn));
    fn.self[var::mTicketCost] = price;
    Add(fn, price);
    fn.line(6);
    const Value button = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kButtonWidth, kButtonHeight);
    zk::On(button)[var::hAnchor] = kCentre;
    zk::On(button)[var::vAnchor] = kCentre;
    custom::SetOffset(button, 1, kButtonY);
    zk::On(button)[var::visible] = Value::Bool(HasItem(fn));
    fn.callOn(button, var::AddOption, custom::Text(fn, "unlock"), fn.arg(2));
    fn.self[var::mUnlockButton] = button;
    Add(fn, button);
    fn.line(7);
    const Value label = zk::New(fn, zkc_Script_UIText_code, ZK_STR("TICKETS"), kLabelScale, kEnd, kStart);
    zk::On(label)[var::mOutlineOffset] = 1.0;
    zk::On(label)[var::hAnchor] = kEnd;
    zk::On(label)[var::vAnchor] = kStart;
    zk::On(label)[var::mColor] = kLabelYellow;
    fn.line(8);
    const Value count = zk::New(fn, zkc_Script_UIText_code, TicketText(fn), kCountScale, kEnd, kStart);
    zk::On(count)[var::mOutlineOffset] = 1.0;
    zk::On(count)[var::hAnchor] = kEnd;
    zk::On(count)[var::vAnchor] = kStart;
    zk::On(count)[var::mColor] = kCountGrey;
    custom::SetOffset(count, 1, kCountY);
    fn.self[var::mTicketCount] = count;
    fn.line(9);
    Add(fn, label);
    Add(fn, count);
}

// OnUpdate = function() {
//     mGachapon.mAngle += dt * 90;
//     mNewItemLabel.mColor = (a light colour);
//     mTicketCost.mColor = saveData.tickets < mGetUnlockCostFunc() ? 3163848 : (a light colour);
// };
ZK_METHOD(ItemUnlockPage, OnUpdate) {
    fn.line(2);
    const Value machine = fn.self[var::mGachapon];
    zk::On(machine)[var::mAngle] = zk::On(machine)[var::mAngle].Get() + zk::global[var::dt].Get() * kTurnRate;
    fn.line(3);
    zk::On(fn.self[var::mNewItemLabel].Get())[var::mColor] = custom::LightColour(fn);
    fn.line(4);
    const bool poor = zk::On(custom::SaveRecord())[var::tickets].Get() < fn.callValue(fn.self[var::mGetUnlockCostFunc]);
    zk::On(fn.self[var::mTicketCost].Get())[var::mColor] = poor ? Value(kPriceRed) : custom::LightColour(fn);
}

// OnResume = function() {
//     var h = mHasItemToUnlockFunc();
//     mGachapon.mDrawCapsule = h;
//     mNewItemLabel.mText = h ? mNewItemLabelText : get_text("out_of_order");
//     mTicketCost.visible = h; mUnlockButton.visible = h;
//     mTicketCount.mText = (the ticket count); mTicketCost.mText = (the price line);
// };
ZK_METHOD(ItemUnlockPage, OnResume) {
    fn.line(2);
    const bool has = HasItem(fn);
    fn.line(3);
    zk::On(fn.self[var::mGachapon].Get())[var::mDrawCapsule] = Value::Bool(has);
    fn.line(4);
    zk::On(fn.self[var::mNewItemLabel].Get())[var::mText] =
        has ? fn.self[var::mNewItemLabelText].Get() : custom::Text(fn, "out_of_order");
    fn.line(5);
    zk::On(fn.self[var::mTicketCost].Get())[var::visible] = Value::Bool(has);
    zk::On(fn.self[var::mUnlockButton].Get())[var::visible] = Value::Bool(has);
    fn.line(6);
    zk::On(fn.self[var::mTicketCount].Get())[var::mText] = TicketText(fn);
    fn.line(7);
    zk::On(fn.self[var::mTicketCost].Get())[var::mText] = PriceText(fn);
}

// function ItemUnlockPage(page) constructor { mPage = page; (the elements -4, the functions empty, the title "") }
ZK_METHOD(ItemUnlockPage, Nothing) {}
ZK_CONSTRUCTOR(ItemUnlockPage) {
    fn.constructor({{var::Init, zkc_Method_ItemUnlockPage_Init},
                    {var::OnUpdate, zkc_Method_ItemUnlockPage_OnUpdate},
                    {var::OnResume, zkc_Method_ItemUnlockPage_OnResume}});
    fn.line(2);
    fn.self[var::mPage] = fn.arg(0);
    for (const zk::VariableName* member :
         {&var::mGachapon, &var::mUnlockButton, &var::mNewItemLabel, &var::mTicketCost, &var::mTicketCount})
        fn.self[*member] = noone;
    fn.self[var::mHasItemToUnlockFunc] = fn.method(zkc_Method_ItemUnlockPage_Nothing);
    fn.self[var::mNewItemLabelText] = ZK_STR("");
    for (const zk::VariableName* member : {&var::mOnUnlockFunc, &var::mGetUnlockCostFunc})
        fn.self[*member] = fn.method(zkc_Method_ItemUnlockPage_Nothing);
}
