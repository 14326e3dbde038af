// Texts drawn from a question's category and media: the category icon of the question badge, the
// file name shown for a media reference, and the minutes:seconds of the audio player.
// No page state; the studio may use them too.
//
// Page-wide names: getCategoryIcon, cleanFileName, formatAudioTime.

var getCategoryIcon = (function () {
  // Tested in this order; the first rule with a keyword anywhere in the category wins.
  const RULES = [
    [['music', 'song', 'audio', 'band', 'artist'], '🎵'],
    [['sport', 'soccer', 'football', 'cricket', 'tennis', 'olympic'], '⚽'],
    [['science', 'biology', 'chemistry', 'physics'], '🔬'],
    [['history', 'war', 'ancient', 'empire'], '📜'],
    [['geo', 'country', 'capital', 'world', 'map'], '🌍'],
    [['film', 'movie', 'cinema', 'tv', 'television', 'show'], '🎬'],
    [['food', 'drink', 'cook', 'recipe', 'cuisine'], '🍕'],
    [['art', 'paint', 'sculpt', 'design'], '🎨'],
    [['nature', 'animal', 'plant', 'wildlife'], '🌿'],
    [['tech', 'computer', 'software', 'internet'], '💻'],
    [['space', 'planet', 'astro', 'galaxy'], '🚀'],
  ];
  const HISTORY_RULE = 3;
  const UNKNOWN_ICON = '?';

  /** The badge icon of a category. */
  return function getCategoryIcon(category) {
    const text = typeof category === 'string' ? category.toLowerCase() : '';
    if (!text) return UNKNOWN_ICON;
    for (let i = 0; i < RULES.length; i++) {
      // "war" inside "software" is no war.
      const subject = i === HISTORY_RULE ? text.split('software').join(' ') : text;
      const [keywords, icon] = RULES[i];
      if (keywords.some((word) => subject.includes(word))) return icon;
    }
    return UNKNOWN_ICON;
  };
})();

/** The file name shown for a media reference: its decoded last path component. */
function cleanFileName(reference) {
  const ref = typeof reference === 'string' ? reference : '';
  if (!ref) return 'No file specified';
  let decoded;
  try {
    decoded = decodeURIComponent(ref);
  } catch (_) {
    return ref;
  }
  const name = decoded.split(/[/\\]/).pop();
  return name || decoded;
}

/** Seconds as m:ss; anything that is not a finite number of seconds reads 0:00. */
function formatAudioTime(seconds) {
  if (typeof seconds !== 'number' || !Number.isFinite(seconds) || seconds <= 0) return '0:00';
  const whole = Math.floor(seconds);
  const minutes = Math.floor(whole / 60);
  const rest = whole % 60;
  return `${minutes}:${String(rest).padStart(2, '0')}`;
}
