// Built-in pack "music" (the id is historical; the pack has no audio): a traditional pub quiz.
'use strict';

module.exports = {
  id: 'music',
  folder: 'classic-pub-trivia',
  meta: {
    name: 'Classic Pub Trivia',
    description: 'Five rounds of pub-quiz favourites: general knowledge, history, a geography picture round with flags and landmarks, sport and screen, then food, drink and science.',
    author: 'Noggintrix Team',
    category: 'General Knowledge',
    difficulty: 'Medium',
    audience: 'Adults',
    tags: ['pub quiz', 'general knowledge', 'history', 'geography', 'sport'],
    theme: 'noggintrix-classic',
  },
  rounds: [
    // Round 1: general knowledge.
    [
      { type: 'text', category: 'Geography', question: 'What is the smallest country in the world by area?', answer: 'Vatican City' },
      { type: 'text', category: 'Art', question: 'Which Dutch painter cut off part of his own ear in 1888?', answer: 'Vincent van Gogh' },
      { type: 'mc', category: 'Food & Drink', question: 'Which spirit is the base of a classic dry Martini?', answer: 'A', options: { A: 'Gin', B: 'Rum', C: 'Whisky', D: 'Tequila' } },
      { type: 'text', category: 'Science', question: 'Which metal is liquid at room temperature and was once used in most thermometers?', answer: 'Mercury' },
      { type: 'text', category: 'Geography', question: 'Which US state is nicknamed the Sunshine State?', answer: 'Florida' },
      { type: 'mc', category: 'History', question: 'Who was the first Emperor of Rome?', answer: 'C', options: { A: 'Julius Caesar', B: 'Nero', C: 'Augustus', D: 'Caligula' } },
      { type: 'text', category: 'Art', question: 'Which artist carved the marble statue of David in Florence, finished in 1504?', answer: 'Michelangelo' },
      { type: 'text', category: 'Space', question: 'What is the name of the galaxy that contains our Solar System?', answer: 'The Milky Way' },
      { type: 'mc', category: 'Geography', question: 'What is the currency of Japan?', answer: 'D', options: { A: 'Yuan', B: 'Won', C: 'Ringgit', D: 'Yen' } },
      { type: 'text', category: 'Food & Drink', question: 'From which country does the rice dish paella come?', answer: 'Spain' },
    ],
    // Round 2: history.
    [
      { type: 'text', category: 'World War I', question: 'In which year did the First World War begin?', answer: '1914' },
      { type: 'text', category: 'History', question: 'Who was the last monarch of the Tudor dynasty?', answer: 'Elizabeth I' },
      { type: 'mc', category: 'History', question: 'In which year was the Battle of Hastings fought?', answer: 'A', options: { A: '1066', B: '1215', C: '1415', D: '1588' } },
      { type: 'text', category: 'Ancient History', question: 'Which Wonder of the Ancient World was a giant bronze statue of the sun god Helios on a Greek island?', answer: 'The Colossus of Rhodes' },
      { type: 'text', category: 'History', question: 'Which French emperor was finally defeated at the Battle of Waterloo in 1815?', answer: 'Napoleon Bonaparte' },
      { type: 'mc', category: 'History', question: 'Which charter did King John of England agree to in 1215, limiting the power of the crown?', answer: 'B', options: { A: 'The Domesday Book', B: 'Magna Carta', C: 'The Bill of Rights', D: 'The Act of Union' } },
      { type: 'text', category: 'History', question: 'Who was the first President of the United States?', answer: 'George Washington' },
      { type: 'text', category: 'Ancient History', question: "Which boy pharaoh's almost untouched tomb was discovered by Howard Carter in 1922?", answer: 'Tutankhamun' },
      { type: 'mc', category: 'Empires', question: 'Genghis Khan founded which empire?', answer: 'D', options: { A: 'The Ottoman Empire', B: 'The Persian Empire', C: 'The Mughal Empire', D: 'The Mongol Empire' } },
      { type: 'text', category: 'World War II', question: 'In which year did the Second World War end?', answer: '1945' },
    ],
    // Round 3: geography, with flags and landmarks.
    [
      { type: 'image', category: 'Flags of the World', question: "Which European country's flag is this?", answer: 'Greece', picture: 'flag-greece', slug: 'flag' },
      { type: 'image', category: 'Flags of the World', question: 'Which Caribbean island nation flies this flag?', answer: 'Jamaica', picture: 'flag-jamaica', slug: 'flag' },
      { type: 'text', category: 'Geography', question: 'What is the capital city of New Zealand?', answer: 'Wellington' },
      { type: 'image', category: 'World Landmarks', question: 'Name this famous landmark and the city it stands in.', answer: 'The Leaning Tower of Pisa (Pisa, Italy)', picture: 'leaning-tower', slug: 'landmark' },
      { type: 'mc', category: 'Geography', question: 'Which is the longest continental mountain range on Earth?', answer: 'C', options: { A: 'The Himalayas', B: 'The Rocky Mountains', C: 'The Andes', D: 'The Alps' } },
      { type: 'image', category: 'Flags of the World', question: "Which South American country's flag is this?", answer: 'Brazil', picture: 'flag-brazil', slug: 'flag' },
      { type: 'text', category: 'Geography', question: 'What is the largest hot desert in the world?', answer: 'The Sahara' },
      { type: 'image', category: 'World Landmarks', question: 'Name this famous monument and the country it is in.', answer: 'The Taj Mahal (Agra, India)', picture: 'taj-mahal', slug: 'monument' },
      { type: 'mc', category: 'Geography', question: 'Into which sea does the river Danube flow?', answer: 'B', options: { A: 'The Adriatic Sea', B: 'The Black Sea', C: 'The Baltic Sea', D: 'The North Sea' } },
      { type: 'text', category: 'Geography', question: 'Mount Everest stands on the border between Nepal and which other country?', answer: 'China (Tibet)' },
    ],
    // Round 4: sport, film and television.
    [
      { type: 'text', category: 'Sport', question: 'In which sport would you see a slam dunk?', answer: 'Basketball' },
      { type: 'text', category: 'Sport', question: 'How many players does each side have on the field in rugby union?', answer: '15' },
      { type: 'text', category: 'Tennis', question: 'In tennis, what word is used for a score of zero?', answer: 'Love' },
      { type: 'mc', category: 'Olympic History', question: 'Which city hosted the first modern Olympic Games in 1896?', answer: 'C', options: { A: 'Paris', B: 'London', C: 'Athens', D: 'Rome' } },
      { type: 'text', category: 'Cricket', question: 'How many balls are bowled in a standard over in cricket?', answer: '6' },
      { type: 'text', category: 'Film', question: "Which 1942 film, set in Morocco, features the line \"Here's looking at you, kid\"?", answer: 'Casablanca' },
      { type: 'text', category: 'Film', question: 'Who directed the 1960 thriller "Psycho"?', answer: 'Alfred Hitchcock' },
      { type: 'mc', category: 'Film', question: "What was Walt Disney's first full-length animated feature film?", answer: 'A', options: { A: 'Snow White and the Seven Dwarfs', B: 'Pinocchio', C: 'Fantasia', D: 'Bambi' } },
      { type: 'text', category: 'Sport', question: 'How many holes are played in a standard round of golf?', answer: '18' },
      { type: 'text', category: 'Television', question: 'Which British science-fiction series, first shown in 1963, features a time machine called the TARDIS?', answer: 'Doctor Who' },
    ],
    // Round 5: food, drink and science.
    [
      { type: 'text', category: 'Food & Drink', question: 'Which nut is the main ingredient of marzipan?', answer: 'Almond' },
      { type: 'text', category: 'Food & Drink', question: 'Which type of pastry is used to make profiteroles and éclairs?', answer: 'Choux pastry' },
      { type: 'mc', category: 'Food & Drink', question: 'Sake, a drink brewed from rice, is traditionally associated with which country?', answer: 'D', options: { A: 'China', B: 'Korea', C: 'Thailand', D: 'Japan' } },
      { type: 'text', category: 'Chemistry', question: 'What is the chemical name for common table salt?', answer: 'Sodium chloride' },
      { type: 'text', category: 'Physics', question: 'What is the SI unit of electrical resistance?', answer: 'The ohm' },
      { type: 'text', category: 'Biology', question: 'What is the largest organ of the human body?', answer: 'The skin' },
      { type: 'mc', category: 'Chemistry', question: "Which gas makes up most of the Earth's atmosphere?", answer: 'B', options: { A: 'Oxygen', B: 'Nitrogen', C: 'Carbon dioxide', D: 'Argon' } },
      { type: 'text', category: 'Food & Drink', question: 'Which grain is used to make the Italian dish risotto?', answer: 'Rice' },
      { type: 'text', category: 'Physics', question: 'Which scientist developed the general theory of relativity?', answer: 'Albert Einstein' },
      { type: 'text', category: 'Cuisine', question: 'Which spice is made from the dried stigmas of a crocus flower?', answer: 'Saffron' },
    ],
  ],
};
