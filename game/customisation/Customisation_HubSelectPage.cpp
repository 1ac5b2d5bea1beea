// `ItemSelectPage`, the hub's page that shows the current choice of one
// category (a character, saw blade or background preview with its name)
// and the button that opens the category's selection screen. The hub gives
// the preview type, the title and four functions, and activates the button.
#include "customisation/Customisation_Hub.h"
#include "widgets/Widgets.h"

ZK_VARIABLE(mPage)
ZK_VARIABLE(mItemDisplay)
ZK_VARIABLE(mItemName)
ZK_VARIABLE(mChangeButton)
ZK_VARIABLE(mPageTitle)
ZK_VARIABLE(mGetDisplayNameFunc)
ZK_VARIABLE(mOnChangeFunc)
ZK_VARIABLE(mSetDisplaySpriteFunc)
ZK_VARIABLE(mAdditionalUpdateFunc)
ZK_VARIABLE(mText)
ZK_VARIABLE(mScale)
ZK_VARIABLE(mColor)
ZK_VARIABLE(hAnchor)
ZK_VARIABLE(vAnchor)
ZK_VARIABLE(offset)
ZK_VARIABLE(visible)
ZK_VARIABLE(Init)
ZK_VARIABLE(OnUpdate)
ZK_VARIABLE(OnResume)
ZK_VARIABLE(OnExit)
ZK_VARIABLE(Cleanup)
ZK_VARIABLE(AddElement)
ZK_VARIABLE(AddOption)

using zk::Value;

namespace {
// The name stands 16 below the page's middle; the title 4 above the page.
constexpr double kNameY = 16, kTitleY = -4, kTitleScale = 0.5;
constexpr double kButtonWidth = 160, kButtonHeight = 24;
constexpr double kStart = 0, kCentre = 1, kEnd = 2;

void Add(zk::Call& fn, const Value& element) { fn.callOn(fn.self[var::mPage].Get(), var::AddElement, element); }
}  // namespace

// Init = function(type, title, getName, buttonText, onChange, setDisplay, extraUpdate) {
//     (the functions stored);
//     mItemDisplay = new type(); hAnchor 1, vAnchor 1; add;
//     mItemName = new NameDisplay(); hAnchor 1, vAnchor 1; offset[1] = 16; mText = getName(); add;
//     mChangeButton = new SelectableOptionsContainer(160, 24); hAnchor 1, vAnchor 2;
//     mChangeButton.AddOption(buttonText, onChange); add;
//     mPageTitle = new TitleDisplay(); hAnchor 0, vAnchor 0; offset = [0, -4]; mScale 0.5; mText = title; add;
// };
ZK_METHOD(ItemSelectPage, Init) {
    fn.line(2);
    fn.self[var::mGetDisplayNameFunc] = fn.arg(2);
    fn.self[var::mOnChangeFunc] = fn.arg(4);
    fn.self[var::mSetDisplaySpriteFunc] = fn.arg(5);
    fn.self[var::mAdditionalUpdateFunc] = fn.arg(6);
    fn.line(3);
    const Value display = fn.call(fun::NewZKCObject, fn.arg(0));
    zk::On(display)[var::hAnchor] = kCentre;
    zk::On(display)[var::vAnchor] = kCentre;
    fn.self[var::mItemDisplay] = display;
    Add(fn, display);
    fn.line(4);
    const Value name = zk::New(fn, zkc_Script_NameDisplay_code);
    zk::On(name)[var::hAnchor] = kCentre;
    zk::On(name)[var::vAnchor] = kCentre;
    custom::SetOffset(name, 1, kNameY);
    zk::On(name)[var::mText] = fn.callValue(fn.arg(2));
    fn.self[var::mItemName] = name;
    Add(fn, name);
    fn.line(5);
    const Value button = zk::New(fn, zkc_Script_SelectableOptionsContainer_code, kButtonWidth, kButtonHeight);
    zk::On(button)[var::hAnchor] = kCentre;
    zk::On(button)[var::vAnchor] = kEnd;
    fn.callOn(button, var::AddOption, fn.arg(3), fn.arg(4));
    fn.self[var::mChangeButton] = button;
    Add(fn, button);
    fn.line(6);
    const Value title = zk::New(fn, zkc_Script_TitleDisplay_code);
    zk::On(title)[var::hAnchor] = kStart;
    zk::On(title)[var::vAnchor] = kStart;
    zk::On(title)[var::offset] = widgets::Array({0.0, kTitleY});
    zk::On(title)[var::mScale] = kTitleScale;
    zk::On(title)[var::mText] = fn.arg(1);
    fn.self[var::mPageTitle] = title;
    Add(fn, title);
}

// OnUpdate = function() { mItemName.mColor = (a light colour); mAdditionalUpdateFunc(); };
ZK_METHOD(ItemSelectPage, OnUpdate) {
    fn.line(2);
    zk::On(fn.self[var::mItemName].Get())[var::mColor] = custom::LightColour(fn);
    fn.line(3);
    fn.callValue(fn.self[var::mAdditionalUpdateFunc]);
}

// OnResume = function() {
//     mChangeButton.visible = true; mPageTitle.visible = true;
//     mSetDisplaySpriteFunc(); mItemName.mText = mGetDisplayNameFunc();
// };
ZK_METHOD(ItemSelectPage, OnResume) {
    fn.line(2);
    zk::On(fn.self[var::mChangeButton].Get())[var::visible] = Value::Bool(true);
    fn.line(3);
    zk::On(fn.self[var::mPageTitle].Get())[var::visible] = Value::Bool(true);
    fn.line(4);
    fn.callValue(fn.self[var::mSetDisplaySpriteFunc]);
    fn.line(5);
    zk::On(fn.self[var::mItemName].Get())[var::mText] = fn.callValue(fn.self[var::mGetDisplayNameFunc]);
}

// OnExit = function() { mItemDisplay.Cleanup(); };
ZK_METHOD(ItemSelectPage, OnExit) {
    fn.line(2);
    fn.callOn(fn.self[var::mItemDisplay].Get(), var::Cleanup);
}

// function ItemSelectPage(page) constructor { mPage = page; (the elements -4, the functions empty) }
ZK_METHOD(ItemSelectPage, Nothing) {}
ZK_CONSTRUCTOR(ItemSelectPage) {
    fn.constructor({{var::Init, zkc_Method_ItemSelectPage_Init},
                    {var::OnUpdate, zkc_Method_ItemSelectPage_OnUpdate},
                    {var::OnResume, zkc_Method_ItemSelectPage_OnResume},
                    {var::OnExit, zkc_Method_ItemSelectPage_OnExit}});
    fn.line(2);
    fn.self[var::mPage] = fn.arg(0);
    for (const zk::VariableName* member : {&var::mItemDisplay, &var::mItemName, &var::mChangeButton, &var::mPageTitle})
        fn.self[*member] = noone;
    for (const zk::VariableName* member : {&var::mGetDisplayNameFunc, &var::mOnChangeFunc, &var::mSetDisplaySpriteFunc,
                                           &var::mAdditionalUpdateFunc})
        fn.self[*member] = fn.method(zkc_Method_ItemSelectPage_Nothing);
}
