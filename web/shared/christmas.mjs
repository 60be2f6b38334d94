// Teaching content of the two Christmas pages, shared with the generator of their
// pictures: each word card and sentence is drawn exactly where the page puts its
// invisible button. Boxes are in percent of the picture (1672 × 941).

export const PICTURE_WIDTH = 1672;
export const PICTURE_HEIGHT = 941;

const CARD_LEFTS = [27.3, 51.4];
const CARD_TOP = 23.5;
const CARD_STEP = 13.6;
const CARD_WIDTH = 23.1;
const CARD_HEIGHT = 12.1;

const wordList = [
  ['Christmas', '圣诞节', '🎄', 'tree'],
  ['Santa', '圣诞老人', '🎅', 'santa'],
  ['star', '星星', '⭐', 'star'],
  ['bell', '铃铛', '🔔', 'bell'],
  ['candy', '糖果', '🍬', 'candy'],
  ['snow', '雪', '❄️', 'snow'],
  ['card', '贺卡', '💌', 'card'],
  ['sleigh', '雪橇', '🛷', 'sleigh'],
  ['reindeer', '驯鹿', '🦌', 'reindeer'],
  ['present', '礼物', '🎁', 'present'],
];

// Two columns of five, read down the left column first.
export const CHRISTMAS_WORDS = wordList.map(([en, zh, emoji, picture], i) => ({
  en,
  zh,
  emoji,
  picture,
  box: {
    left: CARD_LEFTS[Math.floor(i / 5)],
    top: Math.round((CARD_TOP + (i % 5) * CARD_STEP) * 10) / 10,
    width: CARD_WIDTH,
    height: CARD_HEIGHT,
  },
}));

const SENTENCE_LEFTS = [3.2, 51.2];
const SENTENCE_TOP = 16.6;
const SENTENCE_STEP = 10.2;
const SENTENCE_WIDTH = 45.6;
const SENTENCE_HEIGHT = 9;

const sentenceList = [
  ['Hello, everyone!', '大家好！'],
  ['It is Christmas Eve.', '今天是平安夜。'],
  ['Snow is falling outside.', '外面正在下雪。'],
  ['We have a big Christmas tree.', '我们有一棵大大的圣诞树。'],
  ['A bright star is on the top.', '树顶上有一颗明亮的星星。'],
  ['We hang bells and candy on it.', '我们把铃铛和糖果挂在树上。'],
  ['I make a card for Grandma.', '我给奶奶做了一张贺卡。'],
  ['I hang my stocking by the fire.', '我把长袜挂在炉火旁。'],
  ['At night, Santa comes in his sleigh.', '夜里，圣诞老人坐着雪橇来了。'],
  ['His reindeer fly over the houses.', '他的驯鹿飞过一座座房子。'],
  ['He brings presents for children.', '他给孩子们带来礼物。'],
  ['In the morning, we open them.', '早上，我们把礼物打开。'],
  ['We sing Christmas songs together.', '我们一起唱圣诞歌。'],
  ['Christmas is a time to share.', '圣诞节是分享的时刻。'],
  ['Merry Christmas to you all!', '祝大家圣诞快乐！'],
  ['Thank you!', '谢谢！'],
];

// Two columns of eight, read down the left column first.
export const CHRISTMAS_SENTENCES = sentenceList.map(([en, zh], i) => ({
  en,
  zh,
  box: {
    left: SENTENCE_LEFTS[Math.floor(i / 8)],
    top: Math.round((SENTENCE_TOP + (i % 8) * SENTENCE_STEP) * 10) / 10,
    width: SENTENCE_WIDTH,
    height: SENTENCE_HEIGHT,
  },
}));
